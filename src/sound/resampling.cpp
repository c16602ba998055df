// The averaging resampler: a voice that moves several stored frames per
// output frame reads the overlap-weighted mean of the frames its step covers.
#include "sound/resampling.h"

#include <algorithm>

#include "sound/slot_reading.h"

uint8_t SmoothResampling;

void SetSmoothResampling(uint8_t on) { SmoothResampling = on; }

namespace {

// A stored sample as AverageSpan takes it: reduced to 16 bits, so the stored
// 65535 counts as -32768.
int32_t SpanValue(const WaveSlot& slot, uint32_t index) {
  return static_cast<int16_t>(SampleValue(slot, index));
}

int16_t SpanResult(int32_t sum, float step) {
  int32_t result = static_cast<int32_t>(static_cast<double>(sum) / static_cast<double>(step));
  return static_cast<int16_t>(std::clamp(result, -32767, 32767));
}

// The sum of the frames from index on, count of them, each weighted 1, with
// positions past loop_end taken from loop_start on. Leaves index on the frame
// after the last one summed.
int32_t SumWholeFrames(const WaveSlot& slot, uint32_t& index, uint32_t count) {
  int32_t sum = 0;
  while (count > 0) {
    uint32_t run = std::min(count, slot.loop_end - index);
    const uint16_t* stored = slot.samples + index;
    int32_t run_sum = 0;
    for (uint32_t i = 0; i < run; ++i)
      run_sum += static_cast<int16_t>(static_cast<uint16_t>(stored[i] - kSampleOffset));
    sum += run_sum;
    index += run;
    if (index == slot.loop_end) index = slot.loop_start;
    count -= run;
  }
  return sum;
}

}  // namespace

// Walking the span frame by frame: the first frame is covered from the
// position to its end, which puts the position exactly on the next whole
// frame (below 2^24 that addition never rounds off the integer). From there
// every frame but the last is covered whole, each adds its value exactly, and
// the remaining span shrinks by exactly 1 per frame; so the frames in between
// are summed in one go, with the same result as the step-by-step walk.
int16_t AverageSpanIn(const WaveSlot& slot, float position, float step) {
  const double p = position;
  const uint32_t first = static_cast<uint32_t>(position);
  uint32_t index = FoldIntoLoop(slot, first);
  int32_t v = SpanValue(slot, index);
  if (static_cast<uint32_t>(p + static_cast<double>(step)) == first)
    return SpanResult(static_cast<int32_t>(v * static_cast<double>(step)), step);

  const float w = static_cast<float>(1.0 - (p - static_cast<double>(first)));
  int32_t sum = static_cast<int32_t>(v * static_cast<double>(w));
  const float remaining = static_cast<float>(static_cast<double>(step) - static_cast<double>(w));
  const uint32_t whole = static_cast<uint32_t>(remaining);
  const float last = static_cast<float>(static_cast<double>(remaining) - whole);

  index = index + 1 == slot.loop_end ? slot.loop_start : index + 1;
  sum += SumWholeFrames(slot, index, whole);
  // The frame the span ends in is read even when its weight is 0.
  v = SpanValue(slot, index);
  sum = static_cast<int32_t>(sum + v * static_cast<double>(last));
  return SpanResult(sum, step);
}

int16_t AverageSpan(int32_t slot, float position, float step) {
  if (!IsSlotPlayable(slot) || !(step > 0.0f) || !(position >= 0.0f) ||
      !IsFollowable(position, step))
    return 0;
  return AverageSpanIn(WaveBank[slot], position, step);
}
