// A song's notes as the tune plays them, voice by voice: what the MIDI file
// and the piano roll are made from. Times are output frames from the song's
// start (44100 a second); pitches are MIDI note numbers with a fraction,
// 69 being A 440 Hz.
#pragma once

#include <cstdint>
#include <vector>

#include "playback/pass_state.h"
#include "playback/player_loop.h"
#include "sound/voice_table.h"

namespace chiptape {

struct PitchPoint {
  uint64_t frame;
  double pitch;  // the console's pitch for the voice's period, as a MIDI note number
};

struct LoudnessPoint {
  uint64_t frame;
  uint8_t loudness;  // 1-15
};

struct Note {
  uint64_t start = 0;  // the first frame it sounds in
  uint64_t end = 0;    // the first frame it no longer sounds in
  // The MIDI note: the nearest to the pitch it starts at, or for a drum
  // voice the drum it stands for.
  int key = 0;
  int32_t slot = -1;     // the set's slot it plays (-1 for the drum voices)
  uint8_t peak = 0;      // its loudest loudness, 1-15
  // Every change, the first at start; a drum voice's stay at its start.
  std::vector<PitchPoint> pitch;
  std::vector<LoudnessPoint> loudness;
};

struct VoiceNotes {
  Voice voice;
  bool drums;  // its notes are drums (MIDI channel 10)
  std::vector<Note> notes;  // in time, none overlapping
};

struct Score {
  // Every voice of the rules in force, in the shown order.
  std::vector<VoiceNotes> voices;
  uint64_t frames = 0;  // how long the song was followed
  PlayPeriod play_period;  // how often play was called
  StuckRoutine stuck = StuckRoutine::kNone;  // a routine that did not return cut it short
  uint64_t stuck_frame = 0;
};

}  // namespace chiptape
