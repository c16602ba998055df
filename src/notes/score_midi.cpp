// The score's notes as MIDI events, one track a voice.
#include "notes/score_midi.h"

#include <algorithm>
#include <cmath>

#include "notes/midi_file.h"
#include "notes/note_tracker.h"
#include "sound/output_ring.h"

namespace chiptape {

namespace {

constexpr uint8_t kNoteOff = 0x80, kNoteOn = 0x90, kControl = 0xB0, kProgram = 0xC0, kBend = 0xE0;
constexpr uint8_t kRpnHigh = 101, kRpnLow = 100, kDataHigh = 6, kDataLow = 38, kExpression = 11;
// RPN 127/127 closes the RPN, so that a later data entry changes nothing.
constexpr uint8_t kRpnNone = 127;
constexpr double kFullLoudness = 15.0;

// The floor of 1 matters because MIDI reads a note-on of velocity 0 as a note-off. Loudness 15
// gives 127, 8 gives 68 and 1 gives 8.
uint8_t Velocity(uint8_t loudness) {
  return static_cast<uint8_t>(std::clamp<long>(std::lround(127.0 * loudness / kFullLoudness), 1, 127));
}

uint8_t Key(int key) { return static_cast<uint8_t>(std::clamp(key, 0, 127)); }

// What a channel was last given on this track, so that only changes are written.
struct ChannelState {
  // -1 is a value no event carries, so the first bend and expression on a track are written even
  // when they are the neutral ones.
  int program = -1;
  int bend = -1;
  int expression = -1;
};

// MIDI sends the 14-bit bend as two 7-bit halves, low half first: 8192 goes out as 0, 64.
void Bend(MidiTrack& t, ChannelState& state, uint64_t tick, uint8_t channel, uint16_t value) {
  if (state.bend == value) return;
  state.bend = value;
  t.events.push_back(ChannelEvent(tick, kBend, channel, value & 0x7F, value >> 7));
}

// Loudness is taken relative to the note's peak, since the velocity already carries the peak:
// loudness 6 under a peak of 12 gives 64. The peak must not be 0, as it is the divisor.
void Expression(MidiTrack& t, ChannelState& state, uint64_t tick, uint8_t channel, uint8_t loudness, uint8_t peak) {
  const int value = static_cast<int>(std::lround(127.0 * loudness / peak));
  if (state.expression == value) return;
  state.expression = value;
  t.events.push_back(ChannelEvent(tick, kControl, channel, kExpression, static_cast<uint8_t>(value)));
}

MidiTrack VoiceTrack(const VoiceNotes& voice, const InstrumentSet& set, const PlayPeriod& period, uint8_t channel) {
  MidiTrack t;
  t.events.push_back(MetaEvent(0, kMetaTrackName, RowOf(voice.voice).shown));
  if (!voice.drums) {
    // Order matters: a data entry acts on the RPN selected last, so RPN 0 is selected first, then
    // given its range, then closed.
    const uint8_t rpn[][2] = {{kRpnHigh, 0}, {kRpnLow, 0}, {kDataHigh, static_cast<uint8_t>(kBendRangeSemitones)},
                              {kDataLow, 0}, {kRpnHigh, kRpnNone}, {kRpnLow, kRpnNone}};
    for (const auto& [controller, value] : rpn) t.events.push_back(ChannelEvent(0, kControl, channel, controller, value));
  }
  ChannelState state;
  uint64_t free_from = 0;  // the end of the note before
  for (const Note& note : voice.notes) {
    // Short notes can round to the same tick. Two notes at ticks 10-10 and 10-12 become 10-11 and
    // 11-12, so neither vanishes and they do not overlap.
    const uint64_t start = std::max(TickOfFrame(period, note.start), free_from);
    const uint64_t end = std::max(TickOfFrame(period, note.end), start + 1);
    free_from = end;
    const uint8_t key = Key(note.key);
    if (voice.drums) {
      t.events.push_back(ChannelEvent(start, kNoteOn, channel, key, Velocity(note.loudness.front().loudness)));
      t.events.push_back(ChannelEvent(end, kNoteOff, channel, key, 0));
      continue;
    }
    // With no program named for the slot, the channel keeps the one it has.
    const int program = note.slot >= 0 && note.slot < kWaveSlots ? set.programs[note.slot] : -1;
    if (program >= 0 && program != state.program) {
      state.program = program;
      t.events.push_back(ChannelEvent(start, kProgram, channel, static_cast<uint8_t>(program)));
    }
    // Bend and expression are added ahead of the note-on at the same tick, so the note begins at
    // its right pitch and level.
    Bend(t, state, start, channel, BendValue(note.key, note.pitch.front().pitch));
    Expression(t, state, start, channel, note.loudness.front().loudness, note.peak);
    t.events.push_back(ChannelEvent(start, kNoteOn, channel, key, Velocity(note.peak)));
    for (size_t i = 1; i < note.pitch.size(); ++i) {
      // The start may have been pushed later than the point's own tick, so earlier points move up
      // to it; points at or past the end are dropped.
      const uint64_t at = std::max(TickOfFrame(period, note.pitch[i].frame), start);
      if (at < end) Bend(t, state, at, channel, BendValue(note.key, note.pitch[i].pitch));
    }
    for (size_t i = 1; i < note.loudness.size(); ++i) {
      const uint64_t at = std::max(TickOfFrame(period, note.loudness[i].frame), start);
      if (at < end) Expression(t, state, at, channel, note.loudness[i].loudness, note.peak);
    }
    t.events.push_back(ChannelEvent(end, kNoteOff, channel, key, 0));
  }
  return t;
}

}  // namespace

uint64_t TickOfFrame(const PlayPeriod& period, uint64_t frame) {
  // frame x ticks per play / (num / den) frames per play, to the nearest.
  const unsigned __int128 scaled = static_cast<unsigned __int128>(frame) * kTicksPerPlay * period.den;
  // Adding num before dividing by 2 x num rounds to nearest. At 735 frames a play, frame 1000 is
  // 27.2 plays' ticks, so tick 27. The wide type keeps the product from overflowing 64 bits; num
  // must not be 0.
  return static_cast<uint64_t>((2 * scaled + period.num) / (2 * static_cast<unsigned __int128>(period.num)));
}

// Ticks per play are fixed, so the tempo alone carries the real speed: 735 frames a play x 24 is
// 17640 frames, or 400000 microseconds at 44100 frames a second.
uint32_t QuarterMicroseconds(const PlayPeriod& period) {
  const double frames = static_cast<double>(period.num) / static_cast<double>(period.den) * kPlaysPerQuarter;
  return static_cast<uint32_t>(std::lround(frames * 1e6 / kOutputRate));
}

uint8_t MelodicChannel(int n) {
  // Skipping the drum channel shifts the upper ones by one: n = 8 gives 8, 9 gives 10, 14 gives
  // 15, and 15 wraps to 0.
  const int own = n % kMelodicChannels;
  return static_cast<uint8_t>(own < kDrumChannel ? own : own + 1);
}

uint16_t BendValue(int key, double pitch) {
  // A pitch half the range above the key gives 12288. A slide beyond the range is held at the
  // limit, and a full range up is 16384, clamped to 16383.
  const double steps = (pitch - key) / kBendRangeSemitones * 8192.0;
  return static_cast<uint16_t>(std::clamp<long>(8192 + std::lround(steps), 0, 16383));
}

std::vector<uint8_t> ScoreMidiBytes(const Score& score, const InstrumentSet& set, const std::string& title) {
  std::vector<MidiTrack> tracks(1);
  tracks[0].events.push_back(MetaEvent(0, kMetaTrackName, title));
  tracks[0].events.push_back(TempoEvent(0, QuarterMicroseconds(score.play_period)));
  // Counts melodic voices only, so a drum voice uses up no melodic channel; all drum voices share
  // one.
  int melodic = 0;
  for (const VoiceNotes& voice : score.voices) {
    const uint8_t channel = voice.drums ? kDrumChannel : MelodicChannel(melodic++);
    tracks.push_back(VoiceTrack(voice, set, score.play_period, channel));
  }
  return MidiFileBytes(kMidiDivision, tracks);
}

}  // namespace chiptape
