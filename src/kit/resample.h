// Resampling with libsoxr, at its very high quality.
#pragma once

#include <vector>

namespace chiptape {

// sound resampled from rate from to rate to (only their ratio matters); empty
// when libsoxr refuses.
std::vector<float> SoxrResample(const std::vector<float>& sound, double from, double to);

}  // namespace chiptape
