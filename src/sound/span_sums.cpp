// The running sums of the slots' values, kept beside the bank and worked out
// again whenever a slot's sound (its revision) or its loop end moved on.
#include "sound/span_sums.h"

namespace {

// A cache, not state: each entry names the sound and loop end it was worked
// out from, and a revision is never given twice, so nothing needs resetting.
SpanSums SlotSums[kWaveSlots];

void Build(const WaveSlot& slot, SpanSums& sums) {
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

}  // namespace

const SpanSums& SpanSumsFor(int32_t slot) {
  const WaveSlot& s = WaveBank[slot];
  SpanSums& sums = SlotSums[slot];
  if (!sums.built || sums.revision != s.samples.revision() || sums.loop_end != s.loop_end)
    Build(s, sums);
  return sums;
}
