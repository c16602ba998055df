// The linear fade's gain.
#include "playback/fade.h"

#include <algorithm>

namespace chiptape {

double FadeGain(uint64_t index, uint64_t total, uint64_t fade_frames) {
  uint64_t fade = std::min(fade_frames, total);
  if (fade == 0 || index + fade < total) return 1.0;
  if (index >= total) return 0.0;
  // The last frame reaches silence.
  return static_cast<double>(total - 1 - index) / static_cast<double>(fade);
}

}  // namespace chiptape
