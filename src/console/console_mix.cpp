// The mixer formulas, each written once.
#include "console/console_mix.h"

namespace chiptape {

// Turns channel levels into one output value, the pulses through one curve and triangle, noise and
// DMC through another. The swing functions use the second to compare a channel's full swing at a
// DMC level with its swing at 0.
double PulseMix(double pulse1, double pulse2) {
  const double sum = pulse1 + pulse2;
  // Returning early avoids dividing by a zero sum.
  if (sum <= 0) return 0;
  return kPulseMixScale / (kPulseMixDivisor / sum + kMixOffset);
}

double TndMix(double triangle, double noise, double dmc) {
  const double sum = triangle / kTriangleMixDivisor + noise / kNoiseMixDivisor + dmc / kDmcMixDivisor;
  if (sum <= 0) return 0;
  return kTndMixScale / (1.0 / sum + kMixOffset);
}

double ConsoleMix(double pulse1, double pulse2, double triangle, double noise, double dmc) {
  return PulseMix(pulse1, pulse2) + TndMix(triangle, noise, dmc);
}

double TriangleSwingAtDmcLevel(double dmc) {
  // Subtracting the DMC's own output leaves the triangle's share; dmc 0 gives 1.
  return (TndMix(15, 0, dmc) - TndMix(0, 0, dmc)) / TndMix(15, 0, 0);
}

double NoiseSwingAtDmcLevel(double dmc) {
  return (TndMix(0, 15, dmc) - TndMix(0, 0, dmc)) / TndMix(0, 15, 0);
}

}  // namespace chiptape
