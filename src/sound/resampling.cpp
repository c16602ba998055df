// The plain rule of a voice in its wave slot: each function here is the
// statement its fast forms are held to, written the literal way.
#include "sound/resampling.h"

#include <algorithm>
#include <cmath>

namespace chiptape {

int16_t AverageSpan(const InstrumentSet& set, int32_t slot_number, float position, float step) {
  if (!IsSlotPlayable(set, slot_number) || !(step > 0.0f) || !(position >= 0.0f) ||
      !IsFollowable(position, step))
    return 0;
  const WaveSlot& slot = set.slots[slot_number];
  // Products and sums in double precision, every truncation toward zero.
  int32_t sum = 0;
  float remaining = step;
  float p = position;
  uint32_t k = static_cast<uint32_t>(p);
  for (;;) {
    const int32_t v = SpanValue(slot, FoldIntoLoop(slot, k));
    if (std::trunc(static_cast<double>(p) + remaining) == std::trunc(static_cast<double>(p))) {
      // The span ends inside this frame (read even when remaining is 0).
      sum = static_cast<int32_t>(sum + v * static_cast<double>(remaining));
      const int32_t mean = static_cast<int32_t>(sum / static_cast<double>(step));
      return static_cast<int16_t>(std::clamp(mean, -32767, 32767));
    }
    // The part of frame k from p to its end.
    const float w = static_cast<float>(1.0 - (p - std::trunc(static_cast<double>(p))));
    sum = static_cast<int32_t>(sum + v * static_cast<double>(w));
    remaining = static_cast<float>(static_cast<double>(remaining) - w);
    k = k + 1;
    p = static_cast<float>(static_cast<double>(p) + w);
  }
}

int16_t ScaledByVolume(int32_t value, uint8_t volume) {
  return static_cast<int16_t>(static_cast<int32_t>(value / 15.0 * volume));
}

float AdvancedPosition(const WaveSlot& slot, float position, float step, Wrap wrap) {
  float p = static_cast<float>(static_cast<double>(position) + step);
  const uint32_t length = slot.loop_end - slot.loop_start;
  if (wrap == Wrap::kRepeated) {
    while (p >= static_cast<double>(slot.loop_end)) p = static_cast<float>(static_cast<double>(p) - length);
  } else if (p >= static_cast<double>(slot.loop_end)) {
    p = static_cast<float>(static_cast<double>(p) - length);
  }
  if (p >= static_cast<double>(slot.frames)) p = static_cast<float>(slot.sample_start);
  return p;
}

}  // namespace chiptape
