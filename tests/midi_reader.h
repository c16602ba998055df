// A small reader of Standard MIDI Files for the tests: the header, and each
// track's events with their absolute ticks, running status understood.
// Anything the format does not allow fails the read with a reason.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace midi_test {

// Turns the bytes of a MIDI file into per-track lists of events in one forward pass. ReadMidi
// moves a single offset through the header and the tracks, checking bounds before it reads, and
// stops at the first error with its reason. Delta times are summed into absolute ticks and running
// status is written out in full, so an Event can be read without its neighbours.
struct Event {
  uint64_t tick = 0;
  uint8_t status = 0;  // 0x80-0xEF for a channel message, 0xFF for a meta event
  uint8_t type = 0;    // a meta event's type
  std::vector<uint8_t> data;  // a channel message's data bytes, a meta event's
  uint8_t Kind() const { return status & 0xF0; }
  uint8_t Channel() const { return status & 0x0F; }
  std::string Text() const { return std::string(data.begin(), data.end()); }
};

struct File {
  uint16_t format = 0, division = 0;
  std::vector<std::vector<Event>> tracks;
};

// Tracks are appended to file and never cleared, so pass a fresh File. After a failure it may
// still hold the header and the tracks read before the error.
inline bool ReadMidi(const std::vector<uint8_t>& bytes, File& file, std::string& error) {
  size_t at = 0;
  auto fail = [&error](const std::string& why) { return (error = why), false; };
  auto has = [&](size_t n) { return at + n <= bytes.size(); };
  // Big-endian, with no bounds check of its own: callers make sure of the bytes with has() first.
  auto u32 = [&] {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | bytes[at++];
    return v;
  };
  if (!has(14) || std::string(bytes.begin(), bytes.begin() + 4) != "MThd") return fail("no MThd");
  at = 4;
  if (u32() != 6) return fail("the header is not 6 bytes");
  file.format = static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
  const uint16_t count = static_cast<uint16_t>(bytes[at + 2] << 8 | bytes[at + 3]);
  file.division = static_cast<uint16_t>(bytes[at + 4] << 8 | bytes[at + 5]);
  at += 6;
  for (uint16_t t = 0; t < count; ++t) {
    if (!has(8) || std::string(bytes.begin() + at, bytes.begin() + at + 4) != "MTrk") return fail("no MTrk");
    at += 4;
    const uint32_t length = u32();
    const size_t end = at + length;
    if (end > bytes.size()) return fail("a track runs past the file");
    std::vector<Event> events;
    uint64_t tick = 0;
    uint8_t running = 0;
    bool ended = false;
    // Seven bits a byte, high bit set on all but the last: 0x81 0x48 gives 1 * 128 + 72 = 200.
    // Fails at the track's end or when a fourth byte still asks for more.
    auto number = [&](uint32_t& v) {
      v = 0;
      for (int i = 0; i < 4; ++i) {
        if (at >= end) return false;
        const uint8_t b = bytes[at++];
        v = v << 7 | (b & 0x7F);
        if ((b & 0x80) == 0) return true;
      }
      return false;
    };
    while (at < end) {
      if (ended) return fail("events after the end of a track");
      uint32_t delta;
      if (!number(delta)) return fail("a bad delta time");
      // Added before the event's kind is known, so the time of a skipped sysex still counts for
      // the events after it.
      tick += delta;
      if (at >= end) return fail("a delta without an event");
      Event e;
      e.tick = tick;
      uint8_t status = bytes[at];
      if (status == 0xFF) {
        if (at + 2 > end) return fail("a cut meta event");
        e.status = 0xFF;
        e.type = bytes[at + 1];
        at += 2;
        uint32_t length;
        if (!number(length) || at + length > end) return fail("a bad meta length");
        e.data.assign(bytes.begin() + at, bytes.begin() + at + length);
        at += length;
        ended = e.type == 0x2F;
      } else if (status == 0xF0 || status == 0xF7) {
        ++at;
        uint32_t length;
        if (!number(length) || at + length > end) return fail("a bad sysex length");
        at += length;
        continue;
      } else {
        // A byte below 0x80 is already the first data byte, so it is not consumed here and the
        // last channel status applies again.
        if (status & 0x80) {
          running = status;
          ++at;
        } else if (running == 0) {
          return fail("data without a status");
        }
        e.status = running;
        // The mask joins 0xC0 and 0xD0, the messages with one data byte: 0xD3 & 0xE0 is 0xC0.
        const int size = (running & 0xE0) == 0xC0 ? 1 : 2;
        if (at + size > end) return fail("a cut channel message");
        for (int i = 0; i < size; ++i) {
          if (bytes[at] & 0x80) return fail("a data byte with its high bit set");
          e.data.push_back(bytes[at++]);
        }
      }
      events.push_back(e);
    }
    if (!ended) return fail("a track without its end");
    file.tracks.push_back(events);
  }
  if (at != bytes.size()) return fail("bytes after the last track");
  return true;
}

}  // namespace midi_test
