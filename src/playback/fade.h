// The fade-out at the end of a song, for the renderer's files and the
// player's device alike.
#pragma once

#include <cstdint>

namespace chiptape {

// The fade's gain for frame index of a song of total frames whose last
// fade_frames fade out linearly: 1 before the fade, falling to 0 at the last
// frame.
double FadeGain(uint64_t index, uint64_t total, uint64_t fade_frames);

// A sample scaled by gain, truncated toward zero.
inline int16_t FadeSample(int16_t value, double gain) {
  return static_cast<int16_t>(static_cast<double>(value) * gain);
}

}  // namespace chiptape
