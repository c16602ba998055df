// The stereo mix of the four voices with the cross-fed echo.
#pragma once

#include <cstdint>

#include "sound/output_ring.h"

constexpr uint32_t kEchoLength = 4096;

struct EchoLineData {
  int16_t left[kEchoLength];   // added into the left side
  int16_t right[kEchoLength];  // added into the right side
  uint32_t echo_read_index;
  uint32_t echo_write_index;
};

extern EchoLineData EchoLine;

// Voice bits, as in $4015: 1 pulse 1, 2 pulse 2, 4 triangle, 8 noise.
constexpr uint8_t kVoicePulse1 = 1, kVoicePulse2 = 2, kVoiceTriangle = 4, kVoiceNoise = 8;

// Muted voices still run (their positions move as usual) but add nothing to
// the mix. For rendering single voices and partial mixes; 0 at start.
void SetMutedVoices(uint8_t mask);

// The plain rule of one add: source x gain in double precision, truncated,
// added to accumulator and clamped to -32767..32767. The mix's whole-number
// gains (mix_forms.h) equal it.
void SaturatingAdd(int16_t& accumulator, int16_t source, float gain);
// One output frame: each voice's next value weighed into both sides with the
// echo lines added, the echo moving on by one frame.
void MixFrame(int16_t& left, int16_t& right);
// count frames, as count calls of MixFrame would make them, from the voices'
// values for those frames (as their ...Frames functions give them; null for a
// voice not heard in any of them, whose values are all 0).
void MixValues(uint32_t count, const int16_t* pulse1, const int16_t* pulse2, const int16_t* noise,
               const int16_t* triangle, StereoFrame* out);

// Back to the program-start state: silent echo, indices 0 and 4095, nothing muted.
void ResetMixer();
