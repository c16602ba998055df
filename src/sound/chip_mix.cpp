// The expansion voices' two addends.
#include "sound/chip_mix.h"

#include <algorithm>
#include <array>

namespace chiptape {

namespace {

// The gain of every voice row, worked out once (a chip's row, a level in
// dB, a power of ten: no state that changes).
const std::array<float, kVoiceCount>& SideGains() {
  static const std::array<float, kVoiceCount> kGains = [] {
    std::array<float, kVoiceCount> gains{};
    for (const VoiceRow& row : kVoiceRows)
      if (row.pan == VoicePan::kChip) gains[row.index] = static_cast<float>(ChipSideGain(row));
    return gains;
  }();
  return kGains;
}

}  // namespace

double ChipSideGain(const VoiceRow& row) {
  if (row.pan != VoicePan::kChip) return 0.0;
  const ChipVoiceRow& voice = ChipVoiceRowOf(row);
  const double level_db = ChipRow(voice.chip).level_db;
  if (voice.reference == LevelReference::kConsoleDac) {
    // A level step is a DAC step; the full scale is already in the steps.
    return FullScaleGain(voice, level_db) / voice.full_scale * kConsoleDacSideGainPerStep / kPcmValuePerLevel;
  }
  return FullScaleGain(voice, level_db) * kConsolePulseSideGain;
}

void MixChipSides(const int16_t* const (&voices)[kVoiceCount], uint32_t count, int16_t* left, int16_t* right) {
  float sum[kChipSidesFrames] = {};
  const std::array<float, kVoiceCount>& gains = SideGains();
  for (int v = kConsoleVoiceCount; v < kVoiceCount; ++v) {
    const int16_t* values = voices[v];
    if (values == nullptr) continue;
    const float gain = gains[v];
    for (uint32_t i = 0; i < count; ++i) sum[i] += values[i] * gain;
  }
  // The chips sit in the middle: the same on both sides.
  for (uint32_t i = 0; i < count; ++i) {
    const float clamped = std::clamp(sum[i], -32767.0f, 32767.0f);
    left[i] = right[i] = static_cast<int16_t>(clamped);
  }
}

}  // namespace chiptape
