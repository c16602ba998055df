// The console's numbers for each region (NTSC 2A03, PAL 2A07): the CPU clock,
// the frame sequencer's step cycles, the noise and DMC period tables, the
// length-counter table, and exact conversions between CPU cycles and output
// frames.
#pragma once

#include <array>
#include <cstdint>

namespace chiptape {

enum class ConsoleRegion : uint8_t { kNtsc, kPal };

// The output frame rate the console's time is converted to.
inline constexpr uint32_t kConsoleFrameRate = 44100;

struct RegionConstants {
  // CPU cycles per second, rounded to a whole number so that all timing is exact.
  uint32_t cpu_hz;
  // CPU cycles from a sequencer reset to its steps 1-4. Both modes share them;
  // the 5-step sequence's step 4 does nothing.
  std::array<uint32_t, 4> steps;
  // The 4-step sequence wraps to 0 here.
  uint32_t four_step_period;
  // The 5-step sequence's step 5 and its wrap.
  uint32_t five_step_last;
  uint32_t five_step_period;
  // Noise timer period in CPU cycles for each $400E period index.
  std::array<uint16_t, 16> noise_periods;
  // DMC timer period in CPU cycles (cycles per output bit) for each $4010 rate index.
  std::array<uint16_t, 16> dmc_rates;
};

inline constexpr RegionConstants kNtscConstants{
    1789773,
    {7457, 14913, 22371, 29829},
    29830,
    37281,
    37282,
    {4, 8, 16, 32, 64, 96, 128, 160, 202, 254, 380, 508, 762, 1016, 2034, 4068},
    {428, 380, 340, 320, 286, 254, 226, 214, 190, 160, 142, 128, 106, 84, 72, 54},
};

inline constexpr RegionConstants kPalConstants{
    1662607,
    {8313, 16627, 24939, 33253},
    33254,
    41565,
    41566,
    {4, 8, 14, 30, 60, 88, 118, 148, 188, 236, 354, 472, 708, 944, 1890, 3778},
    {398, 354, 316, 298, 276, 236, 210, 198, 176, 148, 132, 118, 98, 78, 66, 50},
};

constexpr const RegionConstants& ConstantsOf(ConsoleRegion region) {
  return region == ConsoleRegion::kPal ? kPalConstants : kNtscConstants;
}

// The length counter's load value for index = bits 7-3 of a voice's fourth register.
inline constexpr std::array<uint8_t, 32> kLengthTable = {
    10, 254, 20, 2,  40, 4,  80, 6,  160, 8,  60, 10, 14, 12, 26, 14,
    12, 16,  24, 18, 48, 20, 96, 22, 192, 24, 72, 26, 16, 28, 32, 30,
};

// The unit's time (CPU cycles since a common origin) at which output frame
// `frame` is rendered: floor(frame x clock / 44100). Everything that happens at
// a cycle up to and including it is heard from that frame on. Exact for frames
// below 2^64 / clock (about 7 years of output).
uint64_t FrameStartCycle(ConsoleRegion region, uint64_t frame);

// The first output frame that hears what happens at CPU cycle `cycle`:
// ceil(cycle x 44100 / clock). FrameOfCycle(c) <= f exactly when
// c <= FrameStartCycle(f). Exact for cycles below 2^64 / 44100 (about 7 years).
uint64_t FrameOfCycle(ConsoleRegion region, uint64_t cycle);

}  // namespace chiptape
