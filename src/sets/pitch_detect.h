// Finding the pitch of a recorded note: YIN's cumulative mean normalized
// difference for the cycle length, refined by comparing the sound with itself
// many cycles later.
#pragma once

#include <cstddef>

namespace chiptape {

// The pitches looked for, in cycles a second.
constexpr double kLowestPitchHz = 20.0;
constexpr double kHighestPitchHz = 5000.0;

// The cycle length in frames (not whole) of the tone in sound[0, frames) at
// rate frames a second, measured from its loudest part on. With expected > 0
// (a cycle length) only lengths within a semitone of it are considered.
// Returns 0 when the sound holds no clear tone.
double DetectCycleFrames(const float* sound, size_t frames, double rate, double expected = 0);

}  // namespace chiptape
