// A score as a Standard MIDI File: a tempo track, then one named track per
// voice with its notes, pitch bends, loudness and programs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "instruments/instrument_set.h"
#include "notes/score.h"

namespace chiptape {

// The file's time: a play call is kTicksPerPlay ticks and a quarter note
// kPlaysPerQuarter play calls (150 beats a minute at the console's 60 calls
// a second, a common tempo of its music), whatever the play rate.
constexpr uint32_t kTicksPerPlay = 20;
constexpr uint32_t kPlaysPerQuarter = 24;
constexpr uint16_t kMidiDivision = kTicksPerPlay * kPlaysPerQuarter;

// The MIDI channel (0-15) of the drum voices: General MIDI's channel 10.
constexpr uint8_t kDrumChannel = 9;
// The melodic voices that have a channel of their own; the rest share.
constexpr int kMelodicChannels = 15;

// The tick nearest to frame.
uint64_t TickOfFrame(const PlayPeriod& period, uint64_t frame);
// The tempo: microseconds per quarter note (nearest).
uint32_t QuarterMicroseconds(const PlayPeriod& period);
// The channel of the melodic voice that is the nth (from 0) in the shown
// order: 0-8 and 10-15 in turn, channel 10 left to the drums; from the 16th
// on, the channel of melodic voice n mod 15.
uint8_t MelodicChannel(int n);
// The pitch-bend value (0-16383, 8192 for none) that moves key to pitch
// under the bend range of kBendRangeSemitones.
uint16_t BendValue(int key, double pitch);

// The file: track 0 named title with the tempo; then each voice of the
// score in its order, named by the voice table, which opens (melodic voices)
// by setting the bend range with RPN 0. Before each note its channel gets
// the program the set names for the note's slot (when it names one and the
// channel has another), the bend to the note's pitch and the expression
// (controller 11) for its loudness; the note's velocity is its peak
// loudness, 127 at 15, and the expression follows its loudness from there;
// its pitch points become bends. Drum notes take their velocity from their
// loudness at the start. A note lasts at least one tick; the next note on
// the voice starts no earlier than its end.
std::vector<uint8_t> ScoreMidiBytes(const Score& score, const InstrumentSet& set, const std::string& title);

}  // namespace chiptape
