// The rate a tune's play routine is called at, in words: for the warnings
// and --info, which say the rate really used.
#pragma once

#include <string>
#include <vector>

#include "playback/pass_state.h"
#include "playback/play_order.h"

namespace chiptape {

// Calls a second for a play period.
double CallsPerSecond(const PlayPeriod& period);

// The period of a tune that plays at its own rate: its header's
// (HeaderPlayMicroseconds).
PlayPeriod OwnPlayPeriod(const LoadedTune& tune);

// The warnings LoadPlayOrder gave for order, with each 50 Hz tune's
// sentence saying the rate it plays at when it plays at its own.
void RestateRates(std::vector<std::string>& warnings, const PlayOrder& order);

}  // namespace chiptape
