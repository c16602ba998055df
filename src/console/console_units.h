// The small units the console's voices are built from: envelope, length
// counter, sweep, the triangle's linear counter and the noise timer's setting.
// Each is a plain value changed by register writes and by the frame
// sequencer's quarter-frame (QF) and half-frame (HF) clocks.
#pragma once

#include <cstdint>

#include "console/console_region.h"

namespace chiptape {

// Volume of a pulse or the noise: a decay level restarted by a note-on and
// stepped by QFs, or a constant volume.
struct Envelope {
  bool loop = false;      // bit 5: at decay 0 the level goes back to 15
  bool constant = false;  // bit 4: the volume is `period`, not the decay level
  uint8_t period = 0;     // bits 3-0: volume (constant) or divider period
  bool start = false;
  uint8_t divider = 0;
  uint8_t decay = 0;

  // Takes bits 5-0 of $4000 / $4004 / $400C; the running decay is untouched.
  void SetRegister(uint8_t value);
  // A fourth-register write: the decay restarts at the next QF.
  void Restart() { start = true; }
  // One QF: a pending restart sets decay 15, otherwise the divider counts down
  // and each time it runs out the decay steps down (or loops).
  void ClockQuarter();
  // 0-15: the constant volume or the decay level.
  uint8_t Volume() const { return constant ? period : decay; }

  bool operator==(const Envelope&) const = default;
};

// The note length of a pulse, the triangle or the noise, counted in HFs.
struct LengthCounter {
  bool enabled = false;  // the voice's $4015 bit
  bool halt = false;
  uint8_t value = 0;

  // Loads kLengthTable[index & 31]; refused (nothing changes) while disabled.
  void Load(uint8_t index);
  // $4015's bit: disabling clears the count at once, enabling restores nothing.
  void SetEnabled(bool on);
  // One HF: a running count above 0 goes down by one.
  void ClockHalf();
  bool operator==(const LengthCounter&) const = default;
};

// The lowest period t a pulse sounds at: the sweep unit mutes any below it.
constexpr uint32_t kPulseLowestPeriod = 8;

// A pulse's sweep unit. It moves the period t towards its target on HFs and
// mutes the voice, whether enabled or not, for t < 8 or a target above $7FF.
struct Sweep {
  // Pulse 1 negates in ones' complement (one unit further down), pulse 2 in two's.
  bool ones_complement = false;
  bool enabled = false;
  uint8_t period = 0;  // divider period P
  bool negate = false;
  uint8_t shift = 0;
  uint8_t divider = 0;
  bool reload = false;

  // Takes $4001 / $4005; the divider reloads at the next HF.
  void SetRegister(uint8_t value);
  // t +/- (t >> shift), a negative result counting as 0.
  uint32_t Target(uint32_t t) const;
  // t < 8 or Target(t) > $7FF.
  bool Mutes(uint32_t t) const;
  // One HF: when the divider is at 0 (enabled, shift > 0, not muted) t becomes
  // the target; then the divider reloads or counts down.
  void ClockHalf(uint16_t& t);
  bool operator==(const Sweep&) const = default;
};

// The triangle's linear counter: a second, finer note length in QFs.
struct LinearCounter {
  bool control = false;  // $4008 bit 7: keep the reload flag (and halt the length counter)
  uint8_t reload_value = 0;
  bool reload = false;
  uint8_t value = 0;

  // Takes $4008; only R and C change, the count itself waits for a QF.
  void SetRegister(uint8_t value);
  // A $400B write: the count reloads at the next QF.
  void Restart() { reload = true; }
  // One QF: reload (flag set) or count down; the flag is kept only while C = 1.
  void ClockQuarter();
  bool operator==(const LinearCounter&) const = default;
};

// The noise timer's setting from $400E. The shift register itself is not
// kept: a recording plays in its place.
struct NoiseTimer {
  bool short_mode = false;  // bit 7: the 93-step metallic loop
  uint8_t period_index = 0;

  void SetRegister(uint8_t value);
  // The timer period in CPU cycles in that region.
  uint32_t PeriodCycles(ConsoleRegion region) const;
  bool operator==(const NoiseTimer&) const = default;
};

}  // namespace chiptape
