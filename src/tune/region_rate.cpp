// The 50 Hz region's sentence.
#include "tune/region_rate.h"

#include <cmath>
#include <cstdio>

namespace chiptape {

namespace {

constexpr double kFiftyHertz = 50.0;

}  // namespace

std::optional<uint8_t> FiftyHertzRegion(const TuneInfo& info) {
  // A preferred region wins over the region bits. With no preference, a tune that has both the
  // NTSC and PAL bits comes out as 0 and so gives none.
  const uint8_t region = info.preferred_region ? *info.preferred_region
                         : (info.regions & kRegionNtsc) ? 0
                         : (info.regions & kRegionPal)  ? 1
                                                        : 2;
  if (region == 0) return std::nullopt;
  return region;
}

std::string FormatCallsPerSecond(double calls_per_second) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", calls_per_second);
  return text;
}

std::string RegionWarning(uint8_t region, double calls_per_second) {
  std::string line = std::string("is a tune for ") + (region == 1 ? "PAL" : "the 50 Hz famiclone region") +
                     "; chiptape calls play " + FormatCallsPerSecond(calls_per_second) + " times a second";
  // The cast drops the fraction toward zero: 61.25 / 50 - 1 is 0.225, shown as 22. A rate less
  // than 1 % off 50 on either side becomes 0 and is worded as the tune's own rate.
  const long percent = static_cast<long>((calls_per_second / kFiftyHertz - 1) * 100);
  if (percent > 0) return line + ", so it plays about " + std::to_string(percent) + " % fast";
  if (percent < 0) return line + ", so it plays about " + std::to_string(-percent) + " % slow";
  return line + ", its own rate";
}

}  // namespace chiptape
