// Writing the SMF's chunks: "MThd" with format, track count and division,
// then one "MTrk" a track of delta-timed events.
#include "notes/midi_file.h"

#include <algorithm>

namespace chiptape {

namespace {

// Four groups of 7 bits hold 28 bits, so 268435455 is the largest delta AppendVariableLength can
// write whole.
constexpr uint32_t kLongestDelta = (1u << 28) - 1;

void Append32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void Append16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

}  // namespace

// The masks keep each byte in its range: status 0x90 with channel 17 gives 0x91, and a data byte
// loses its high bit, which would mark it as a status byte.
MidiEvent ChannelEvent(uint64_t tick, uint8_t status, uint8_t channel, uint8_t data1) {
  return MidiEvent{tick, {static_cast<uint8_t>((status & 0xF0) | (channel & 15)), static_cast<uint8_t>(data1 & 0x7F)}};
}

MidiEvent ChannelEvent(uint64_t tick, uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2) {
  MidiEvent e = ChannelEvent(tick, status, channel, data1);
  e.bytes.push_back(data2 & 0x7F);
  return e;
}

MidiEvent MetaEvent(uint64_t tick, uint8_t type, const std::string& data) {
  MidiEvent e{tick, {0xFF, type}};
  AppendVariableLength(e.bytes, static_cast<uint32_t>(data.size()));
  e.bytes.insert(e.bytes.end(), data.begin(), data.end());
  return e;
}

MidiEvent TempoEvent(uint64_t tick, uint32_t microseconds) {
  // High byte first: 500000 is 0x07A120 and gives 07 A1 20. Bits from 24 up are lost.
  const std::string data = {static_cast<char>(microseconds >> 16), static_cast<char>(microseconds >> 8),
                            static_cast<char>(microseconds)};
  return MetaEvent(tick, kMetaTempo, data);
}

void AppendVariableLength(std::vector<uint8_t>& out, uint32_t value) {
  // Groups come out lowest first and are written back from the highest: 300 splits into 0x2C and
  // 0x02 and is written 82 2C. Zero still takes one byte, and the limit of four keeps the index
  // inside the array.
  uint8_t groups[4];
  int n = 0;
  do {
    groups[n++] = value & 0x7F;
    value >>= 7;
  } while (value != 0 && n < 4);
  while (n-- > 0) out.push_back(static_cast<uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
}

std::vector<uint8_t> MidiFileBytes(uint16_t division, const std::vector<MidiTrack>& tracks) {
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
  Append32(out, 6);
  Append16(out, 1);
  Append16(out, static_cast<uint16_t>(tracks.size()));
  Append16(out, division);
  for (const MidiTrack& track : tracks) {
    // Sorting pointers leaves the caller's tracks as they are and moves no event bytes.
    std::vector<const MidiEvent*> events;
    for (const MidiEvent& e : track.events) events.push_back(&e);
    std::stable_sort(events.begin(), events.end(),
                     [](const MidiEvent* a, const MidiEvent* b) { return a->tick < b->tick; });
    std::vector<uint8_t> body;
    uint64_t now = 0;
    // Its tick is read after the sort, so it follows the last event with a delta of 0. It must
    // outlive the loop below, since events holds its address.
    const MidiEvent end_of_track = MetaEvent(events.empty() ? 0 : events.back()->tick, kMetaEndOfTrack, "");
    events.push_back(&end_of_track);
    for (const MidiEvent* e : events) {
      // This cannot wrap below zero, as the ticks are sorted and now starts at 0.
      uint64_t delta = e->tick - now;
      // An empty text event carries the time a delta cannot hold.
      for (; delta > kLongestDelta; delta -= kLongestDelta) {
        // A delta of 2^28 writes one filler at the longest delta and leaves 1 for the event
        // itself.
        AppendVariableLength(body, kLongestDelta);
        body.insert(body.end(), {0xFF, kMetaText, 0x00});
      }
      AppendVariableLength(body, static_cast<uint32_t>(delta));
      body.insert(body.end(), e->bytes.begin(), e->bytes.end());
      now = e->tick;
    }
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    // The chunk's length comes before its events, hence the separate body.
    Append32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

}  // namespace chiptape
