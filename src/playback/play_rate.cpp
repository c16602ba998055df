// The rates play is called at.
#include "playback/play_rate.h"

#include <algorithm>

#include "playback/player_loop.h"
#include "sound/output_ring.h"
#include "tune/region_rate.h"

namespace chiptape {

// Turns a play period, num / den output frames per call, into calls a second, and puts a tune's
// own rate into its region warning.
double CallsPerSecond(const PlayPeriod& period) {
  return static_cast<double>(kOutputRate) * static_cast<double>(period.den) / static_cast<double>(period.num);
}

PlayPeriod OwnPlayPeriod(const LoadedTune& tune) {
  return PlayPeriodOfMicroseconds(HeaderPlayMicroseconds(tune.image.data()));
}

void RestateRates(std::vector<std::string>& warnings, const PlayOrder& order) {
  for (uint32_t t = 0; t < order.tune_count(); ++t) {
    const LoadedTune& tune = order.tune(t);
    const std::optional<uint8_t> region = FiftyHertzRegion(tune.info);
    if (!region) continue;
    // As LoadPlayOrder prefixed it.
    const std::string said = tune.path + " " + RegionWarning(*region, kDefaultCallsPerSecond);
    // Only a line equal to the whole default-rate sentence is swapped, so the wording and prefix
    // must match exactly or the warning keeps the default rate.
    std::replace(warnings.begin(), warnings.end(), said,
                 tune.path + " " + RegionWarning(*region, CallsPerSecond(OwnPlayPeriod(tune))));
  }
}

}  // namespace chiptape
