// One call of libsoxr over the whole sound.
#include "kit/resample.h"

#include <soxr.h>

#include <cmath>

namespace chiptape {

std::vector<float> SoxrResample(const std::vector<float>& sound, double from, double to) {
  // The room is the exact ratio rounded up plus 16 spare frames: 1000 frames from 44100 to 48000
  // give 1089 + 16 = 1105.
  std::vector<float> out(static_cast<size_t>(std::ceil(sound.size() * to / from)) + 16);
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
  size_t done = 0;
  const soxr_error_t error = soxr_oneshot(from, to, 1, sound.data(), sound.size(), nullptr,
                                          out.data(), out.size(), &done, &io, &quality, nullptr);
  if (error != nullptr) return {};
  // done counts the frames really produced, so the unused tail is cut off.
  out.resize(done);
  return out;
}

}  // namespace chiptape
