// The level meters' motion: each meter jumps up to the level of the block
// being heard and falls back slowly, so short notes stay visible.
#pragma once

#include <array>
#include <cstdint>

#include "sound/output_ring.h"

namespace chiptape {

// A peak magnitude (0-32768) on the meter's scale, 0-1: decibels below full
// scale, from -48 dB (and silence) at 0 to 0 dB at 1.
float MeterLevel(uint16_t peak);

class VoiceMeters {
 public:
  // Moves the meters on by seconds towards peaks (null: silence, as while
  // paused).
  void Update(const VoicePeaks* peaks, double seconds);
  float level(int voice) const { return levels_[voice]; }

 private:
  std::array<float, kVoiceCount> levels_{};
};

}  // namespace chiptape
