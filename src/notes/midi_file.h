// A Standard MIDI File (format 1) written as bytes: tracks of timed events,
// each track's events put in time order and closed with its end-of-track.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace chiptape {

// One event as the file holds it after its delta time: a channel message
// (status byte and data) or a meta event (FF, type, length, data).
struct MidiEvent {
  uint64_t tick;
  std::vector<uint8_t> bytes;
};

struct MidiTrack {
  std::vector<MidiEvent> events;  // any order; equal ticks keep theirs
};

// Meta event types.
constexpr uint8_t kMetaText = 0x01;
constexpr uint8_t kMetaTrackName = 0x03;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kMetaTempo = 0x51;

// A channel message: status (0x80-0xE0, the channel's number 0-15 added)
// with one or two data bytes (each 0-127).
MidiEvent ChannelEvent(uint64_t tick, uint8_t status, uint8_t channel, uint8_t data1);
MidiEvent ChannelEvent(uint64_t tick, uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2);
// A meta event carrying data (a name's bytes, a tempo's three bytes).
MidiEvent MetaEvent(uint64_t tick, uint8_t type, const std::string& data);
// The tempo: microseconds per quarter note, below 2^24.
MidiEvent TempoEvent(uint64_t tick, uint32_t microseconds);

// A quantity as the file's variable-length numbers hold it: 7 bits a byte,
// the high bit set on every byte but the last; value below 2^28.
void AppendVariableLength(std::vector<uint8_t>& out, uint32_t value);

// The file: a header of format 1 with division ticks per quarter note
// (1-32767), then the tracks in order, each with its events stably sorted by
// tick and an end-of-track after the last. Delta times past 2^28 - 1 ticks
// are written as runs of empty text events.
std::vector<uint8_t> MidiFileBytes(uint16_t division, const std::vector<MidiTrack>& tracks);

}  // namespace chiptape
