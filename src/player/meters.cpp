// Meter scale and fall-back.
#include "player/meters.h"

#include <cmath>

namespace chiptape {

namespace {

constexpr float kFloorDecibels = -48.0f;
// How far a meter falls per second, in meter widths.
constexpr float kFallPerSecond = 1.5f;

}  // namespace

float MeterLevel(uint16_t peak) {
  if (peak == 0) return 0.0f;
  const float decibels = 20.0f * std::log10(static_cast<float>(peak) / 32768.0f);
  if (decibels <= kFloorDecibels) return 0.0f;
  return decibels >= 0.0f ? 1.0f : 1.0f - decibels / kFloorDecibels;
}

void VoiceMeters::Update(const VoicePeaks* peaks, double seconds) {
  const float fall = static_cast<float>(seconds) * kFallPerSecond;
  for (int v = 0; v < kVoiceCount; ++v) {
    const float target = peaks != nullptr ? MeterLevel(peaks->peak[v]) : 0.0f;
    const float fallen = levels_[v] - fall;
    levels_[v] = target > fallen ? target : (fallen > 0.0f ? fallen : 0.0f);
  }
}

}  // namespace chiptape
