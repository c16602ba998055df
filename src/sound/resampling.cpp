// The averaging resampler: a voice that moves several stored frames per
// output frame reads the overlap-weighted mean of the frames its step covers.
#include "sound/resampling.h"

#include <cmath>

#include "sound/slot_reading.h"

uint8_t SmoothResampling;

void SetSmoothResampling(uint8_t on) { SmoothResampling = on; }

SpanDivisor MakeSpanDivisor(float step) {
  int exponent;
  const bool power_of_two = std::frexp(step, &exponent) == 0.5f;
  return SpanDivisor{step, 1.0 / static_cast<double>(step), power_of_two};
}

int16_t AverageSpan(int32_t slot, float position, float step) {
  if (!IsSlotPlayable(slot) || !(step > 0.0f) || !(position >= 0.0f) ||
      !IsFollowable(position, step))
    return 0;
  return AverageSpanIn(WaveBank[slot], position, MakeSpanDivisor(step));
}
