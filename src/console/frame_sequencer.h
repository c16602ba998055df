// The frame sequencer: the 4-step or 5-step sequence set by $4017 that clocks
// envelopes and the linear counter (QF) and length counters and sweeps (HF),
// and raises the frame IRQ flag, each at its own CPU cycle.
#pragma once

#include <cstdint>

#include "console/console_region.h"

namespace chiptape {

// What one instant of the sequencer clocks.
struct FrameClocks {
  bool quarter = false;
  bool half = false;
  bool operator==(const FrameClocks&) const = default;
};

struct FrameSequencer {
  ConsoleRegion region = ConsoleRegion::kNtsc;
  bool five_step = false;
  bool irq_inhibit = false;
  bool irq_flag = false;
  uint32_t count = 0;  // CPU cycles since the last reset
  uint8_t next = 0;    // the mode's next event

  // A $4017 write: mode and inhibit from bits 7 and 6, an inhibit clears the
  // flag, the count restarts at 0 at once (the console's 3-4 cycle delay is
  // left out), and the returned clocks (QF + HF in 5-step mode, none in
  // 4-step mode) are due at the write itself.
  FrameClocks Write(uint8_t value);
  // CPU cycles from now to the next event (at least 1).
  uint32_t UntilNextEvent() const;
  // Moves time on by cycles (at most UntilNextEvent()); when that reaches the
  // event, performs it (IRQ flag, wrap) and returns its clocks.
  FrameClocks Run(uint32_t cycles);
  bool operator==(const FrameSequencer&) const = default;
};

}  // namespace chiptape
