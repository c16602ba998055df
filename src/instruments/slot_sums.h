// The running sums of a slot's values, from which the averaged read takes a
// span's sum in constant time (sound/span_sums.h). They are worked out from
// the slot's sound and kept with the revision of the sound and the loop end
// they came from.
#pragma once

#include <cstdint>
#include <vector>

#include "instruments/wave_bank.h"

namespace chiptape {

struct SpanEntry {
  int32_t value;   // the frame's value as the averaged read takes it (SpanValue)
  int32_t before;  // the sum of the values of the frames before it
};

// A slot's running sums over frames 0 to loop_end - 1, and one entry more
// whose `before` is the sum of them all. Every such sum is within 2^30.
struct SpanSums {
  uint64_t revision = 0;  // of the sound they come from
  uint32_t loop_end = 0;
  bool built = false;
  std::vector<SpanEntry> entries;  // loop_end + 1 of them once built
};

// Whether sums were worked out from slot as it is now.
inline bool SumsFit(const SpanSums& sums, const WaveSlot& slot) {
  return sums.built && sums.revision == slot.samples.revision() && sums.loop_end == slot.loop_end;
}

// Works sums out from slot (loop_end at most kMaxWaveFrames).
void BuildSums(const WaveSlot& slot, SpanSums& sums);

}  // namespace chiptape
