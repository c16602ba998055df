// The console pulse's envelope and length counter, which the MMC5's pulses
// copy: kept here, beside the chip, until the console's own units serve both.
#pragma once

#include <cstdint>

namespace chiptape {

// The console's length table, by bits 3-7 of a fourth-register write.
inline constexpr uint8_t kMmc5LengthTable[32] = {
    10, 254, 20, 2,  40, 4,  80, 6,  160, 8,  60, 10, 14, 12, 26, 14,
    12, 16,  24, 18, 48, 20, 96, 22, 192, 24, 72, 26, 16, 28, 32, 30,
};

// The decay level, restarted by a note and stepped by the chip's clock.
struct Mmc5Envelope {
  bool start = false;
  uint8_t divider = 0;
  uint8_t decay = 0;  // 0-15

  // A note-on: the next Clock starts the decay from 15.
  void Restart() { start = true; }
  // One clock: a pending restart, or a step of the divider (period + 1
  // clocks a level), looping from 0 back to 15 when loop is set.
  void Clock(uint8_t period, bool loop);
  // What the voice plays at: v under constant volume, else the decay level.
  uint8_t Volume(bool constant, uint8_t v) const { return constant ? v : decay; }

  bool operator==(const Mmc5Envelope&) const = default;
};

// How much longer a note sounds, in the chip's clocks.
struct Mmc5LengthCounter {
  uint8_t count = 0;

  // A fourth-register write: loads the table's value only while enabled.
  void Load(uint8_t index, bool enabled) {
    if (enabled) count = kMmc5LengthTable[index & 31];
  }
  // One clock: counts down to 0 unless halted.
  void Clock(bool halt) {
    if (!halt && count > 0) --count;
  }

  bool operator==(const Mmc5LengthCounter&) const = default;
};

}  // namespace chiptape
