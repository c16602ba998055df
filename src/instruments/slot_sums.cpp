// Working out a slot's running sums.
#include "instruments/slot_sums.h"

namespace chiptape {

void BuildSums(const WaveSlot& slot, SpanSums& sums) {
  int32_t running = 0;
  for (uint32_t i = 0; i < slot.loop_end; ++i) {
    const int32_t value = SpanValue(slot, i);
    sums.entries[i] = SpanEntry{value, running};
    running += value;
  }
  sums.entries[slot.loop_end] = SpanEntry{0, running};
  sums.revision = slot.samples.revision();
  sums.loop_end = slot.loop_end;
  sums.built = true;
}

}  // namespace chiptape
