// Cycle and frame conversions in whole numbers, so that a render's timing
// never depends on rounding.
#include "console/console_region.h"

namespace chiptape {

uint64_t FrameStartCycle(ConsoleRegion region, uint64_t frame) {
  return frame * ConstantsOf(region).cpu_hz / kConsoleFrameRate;
}

uint64_t FrameOfCycle(ConsoleRegion region, uint64_t cycle) {
  const uint64_t clock = ConstantsOf(region).cpu_hz;
  return (cycle * kConsoleFrameRate + clock - 1) / clock;
}

}  // namespace chiptape
