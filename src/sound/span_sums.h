// Fast form of AverageSpan (resampling.h) in constant time per span, from
// running sums of each slot's values; proved against the frame-by-frame walk
// by SoundResamplingTest.AgreesWithTheFrameByFrameWalk and
// SoundResamplingTest.SpansLongerThanTheLoopAgreeWithTheWalk.
//
// Why it is exact. The walk covers the first frame from the position to its
// end, which puts the position on the next whole frame (below 2^24 that sum
// never rounds). From there every frame but the last is covered whole: each
// adds its value with weight exactly 1, so the running sum stays a whole
// number and its truncation changes nothing, and the remaining span shrinks by
// exactly 1 per frame. So the walk is: the first term, truncated; plus the sum
// of the whole frames between, which is a difference of running sums (with the
// loop's sum once for every full turn when the span runs past loop_end); plus
// the last term (its weight what is left below 1), added to that whole number
// in double precision and truncated, exactly as the walk adds it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "instruments/slot_sums.h"
#include "instruments/wave_bank.h"
#include "sound/resampling.h"

namespace chiptape {

// A step together with its reciprocal, for the quotient of the mean.
struct SpanDivisor {
  float step;
  double inverse;
};

inline SpanDivisor MakeSpanDivisor(float step) {
  return SpanDivisor{step, 1.0 / static_cast<double>(step)};
}

// Used where the quotient is nudged: see SpanQuotient.
constexpr double kQuotientNudge = 0x1p-30;

// sum / step truncated and limited to -32767..32767, without a division. The
// quotient of the walk truncates as the exact quotient does, and that is
// either a whole number or at least 2^-24 from every whole number (step is a
// 24-bit whole number times a power of two). sum times the rounded reciprocal
// lies within 2^-36 of it (|sum / step| stays below 32769), so moved 2^-30
// further from zero it truncates the same way.
inline int16_t SpanQuotient(int32_t sum, const SpanDivisor& divisor) {
  const double x = sum * divisor.inverse;
  const double nudged = x + std::copysign(kQuotientNudge, x);
  return static_cast<int16_t>(static_cast<int32_t>(std::clamp(nudged, -32767.0, 32767.0)));
}

// How a span falls on the stored frames: the frame it starts in, the frames
// covered whole after it, and the weights of the first and the last frame. A
// span that ends inside its first frame has the whole step as its first
// weight, no whole frames and a last weight of 0 (the frame after is read and
// adds nothing).
struct SpanShape {
  uint32_t first;
  uint32_t whole;
  float first_weight;
  float last_weight;
};

inline SpanShape ShapeOf(float position, float step) {
  const uint32_t first = static_cast<uint32_t>(position);
  const bool ends_in_first =
      static_cast<uint32_t>(static_cast<double>(position) + static_cast<double>(step)) == first;
  // A difference of two single-precision values taken in double precision and
  // rounded to single rounds exactly as the single-precision difference does,
  // so these stay in single precision; position - first is exact.
  const float w = 1.0f - (position - static_cast<float>(first));
  const float remaining = step - w;
  if (ends_in_first) return SpanShape{first, 0, step, 0.0f};
  const uint32_t whole = static_cast<uint32_t>(remaining);
  return SpanShape{first, whole, w, remaining - static_cast<float>(whole)};
}

// The sum of `count` frames from frame `from` on (a frame below loop_end)
// as the walk reads them, frames past loop_end taken from loop_start on; and
// the frame after them, at `next`.
inline int32_t SumOfFrames(const WaveSlot& slot, const SpanSums& sums, uint32_t from,
                           uint32_t count, uint32_t& next) {
  const SpanEntry* e = sums.entries.data();
  const uint32_t end = from + count;  // counted on as if the sound went on
  if (end < slot.loop_end) {
    next = end;
    return e[end].before - e[from].before;
  }
  // Up to loop_end, then every full turn of the loop, then the part of a turn.
  const uint32_t length = slot.loop_end - slot.loop_start;
  const uint32_t past = end - slot.loop_end;
  const uint32_t turns = past / length;
  next = slot.loop_start + past % length;
  const int32_t loop_sum = e[slot.loop_end].before - e[slot.loop_start].before;
  return (e[slot.loop_end].before - e[from].before) + static_cast<int32_t>(turns) * loop_sum +
         (e[next].before - e[slot.loop_start].before);
}

// AverageSpan for a slot IsSlotPlayable accepts with its SumsOf, a
// positive step and a position IsFollowable accepts with it.
inline int16_t SummedSpan(const WaveSlot& slot, const SpanSums& sums, float position,
                          const SpanDivisor& divisor) {
  const SpanShape shape = ShapeOf(position, divisor.step);
  const uint32_t first = FoldIntoLoop(slot, shape.first);
  const SpanEntry* e = sums.entries.data();
  int32_t sum = static_cast<int32_t>(e[first].value * static_cast<double>(shape.first_weight));
  const uint32_t after = first + 1 == slot.loop_end ? slot.loop_start : first + 1;
  uint32_t last;
  sum += SumOfFrames(slot, sums, after, shape.whole, last);
  sum = static_cast<int32_t>(sum + e[last].value * static_cast<double>(shape.last_weight));
  return SpanQuotient(sum, divisor);
}

}  // namespace chiptape
