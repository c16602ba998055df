// What each voice is doing at one moment, as the notes read it: whether it
// sounds, how loud, at what pitch (the console's for its period, whatever
// the rules and the set's tuning) or as which drum, on which slot, and a
// count that moves at each new note the tune starts on it.
#pragma once

#include <cstdint>
#include <vector>

#include "console/console_dmc.h"
#include "console/console_region.h"
#include "sound/sound_state.h"
#include "sound/voice_table.h"

namespace chiptape {

struct VoiceSample {
  // Heard: enabled, not counted out, loudness above 0, at a period the
  // console sounds (a pulse at t >= 8, the triangle at t >= 2).
  bool sounding = false;
  uint8_t loudness = 0;  // 0-15; the triangle and DPCM have none and count as 15
  double pitch = 0.0;    // for a melodic voice: a MIDI note number with its fraction
  int drum = -1;         // for a drum voice: the General MIDI drum it stands for
  int32_t slot = -1;     // the slot a melodic voice plays
  uint32_t onsets = 0;   // moves on at every note the tune starts on the voice
};

// The noise and DPCM voices play drums (MIDI channel 10); every other voice
// is melodic.
constexpr bool IsDrumVoice(Voice voice) { return voice == Voice::kNoise || voice == Voice::kDpcm; }

// The MIDI note number of a frequency: 69 at 440 Hz, 12 an octave.
double PitchOfHz(double hz);
// The console's pitch of a pulse at period t: CPU clock / (16 x (t + 1)).
double PulsePitch(ConsoleRegion region, uint32_t t);
// The triangle's: CPU clock / (32 x (t + 1)).
double TrianglePitch(ConsoleRegion region, uint32_t t);

// The drum a noise note stands for: by its period index (0 the highest
// sound): 0-3 closed hi-hat (42), 4-7 snare (38), 8-11 low tom (45), 12-15
// bass drum (36); in short mode, whose sound is a metallic tone, the ride
// cymbal (51).
int NoiseDrum(uint8_t period_index, bool short_mode);
// The drum a DPCM sample stands for: the samples take these in the order
// they are first played (the 17th takes the first again), none of them one
// the noise takes.
inline constexpr int kDpcmDrums[] = {35, 40, 39, 37, 41, 43, 47, 48, 50, 44, 52, 55, 57, 53, 54, 60};
int DpcmDrum(const DmcSampleStart& sample, std::vector<DmcSampleStart>& samples_seen);

// Every voice of the rules in force, in the shown order (out[i] for the
// voice of index i; a voice of the table these rules do not read stays
// silent). Under the default rules the onsets are the counts in restarts
// (restarts of the voice's sample, as the rules make them); under the
// console rules the unit's note-ons and sample starts. samples_seen keeps the
// DPCM samples met so far, for their drums.
void SampleVoices(const SoundState& sound, ConsoleRegion region, const uint32_t (&restarts)[kVoiceCount],
                  std::vector<DmcSampleStart>& samples_seen, VoiceSample (&out)[kVoiceCount]);

}  // namespace chiptape
