// What a tune made for a 50 Hz region is told about the rate it plays at:
// the one sentence the reader warns with and the programs say again when a
// tune plays at its own rate.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tune/tune_info.h"

namespace chiptape {

// The rate play is called at by default: every 720 frames of 44100.
constexpr double kDefaultCallsPerSecond = 44100.0 / 720.0;

// The region a tune plays in when it is not NTSC's (1 PAL, 2 the famiclone
// region): the preferred one, else NTSC when the tune has it, else PAL,
// else the famiclone's; none for NTSC.
std::optional<uint8_t> FiftyHertzRegion(const TuneInfo& info);

// "is a tune for PAL; chiptape calls play 61.25 times a second, so it plays
// about 22 % fast" for a tune of region played calls_per_second times a second.
std::string RegionWarning(uint8_t region, double calls_per_second);

// "61.25": a rate of calls a second, to two places.
std::string FormatCallsPerSecond(double calls_per_second);

}  // namespace chiptape
