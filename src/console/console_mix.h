// The console's mixer: how loud each voice is against the others, from the
// non-linear formulas fitted to the hardware. A sample player takes its
// proportions from here; the console's output filters are not modelled.
#pragma once

namespace chiptape {

// pulse_out = kPulseMixScale / (kPulseMixDivisor / (pulse1 + pulse2) + kMixOffset)
inline constexpr double kPulseMixScale = 95.88;
inline constexpr double kPulseMixDivisor = 8128.0;
// tnd_out = kTndMixScale / (1 / (triangle / kTriangleMixDivisor + noise /
//           kNoiseMixDivisor + dmc / kDmcMixDivisor) + kMixOffset)
inline constexpr double kTndMixScale = 159.79;
inline constexpr double kTriangleMixDivisor = 8227.0;
inline constexpr double kNoiseMixDivisor = 12241.0;
inline constexpr double kDmcMixDivisor = 22638.0;
inline constexpr double kMixOffset = 100.0;

// The pulse pair's output (about 0 to 0.26) for their levels 0-15; 0 when both are 0.
double PulseMix(double pulse1, double pulse2);
// The triangle, noise (0-15) and DMC (0-127) output (about 0 to 0.74); 0 when
// all are 0. The DMC level may be a mean over a stretch.
double TndMix(double triangle, double noise, double dmc);
// PulseMix + TndMix: the console's output, about 0 to 1.
double ConsoleMix(double pulse1, double pulse2, double triangle, double noise, double dmc);
// How much of a full-scale triangle's (noise's) swing is left at DMC level
// dmc, relative to level 0: 1 at 0, about 0.43 at 127. The triangle and noise
// share the DMC's converter, so tunes use $4011 as their coarse volume.
double TriangleSwingAtDmcLevel(double dmc);
double NoiseSwingAtDmcLevel(double dmc);

}  // namespace chiptape
