// Working out a slot's running sums.
#include "instruments/slot_sums.h"

namespace chiptape {

void BuildSums(const WaveSlot& slot, SpanSums& sums) {
  // Appended one by one: each entry is written once, never zeroed first.
  sums.entries.clear();
  sums.entries.reserve(slot.loop_end + 1);
  int32_t running = 0;
  for (uint32_t i = 0; i < slot.loop_end; ++i) {
    const int32_t value = SpanValue(slot, i);
    sums.entries.push_back(SpanEntry{value, running});
    running += value;
  }
  sums.entries.push_back(SpanEntry{0, running});
  sums.revision = slot.samples.revision();
  sums.loop_end = slot.loop_end;
  sums.built = true;
}

}  // namespace chiptape
