// What the voices and the averaging resampler share about reading a wave
// slot: folding a frame number into the loop, and the range of positions and
// steps within which a voice is followed.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "instruments/wave_bank.h"

// Below 2^24 a single-precision position holds every whole frame, and moving
// it by a whole number of frames is exact. That is what lets a wrap be done
// in one step with the same result as subtracting the loop length again and
// again, and what guarantees that every such subtraction moves the position
// at all. A frame that would take a voice to this limit or past it is not
// played (the voice outputs 0 and stays where it is).
constexpr double kPositionLimit = 16777216.0;
// The widest step a voice is followed at: a whole slot's capacity per output
// frame. Wider steps come only from absurdly small frequency modifiers; the
// limit keeps the running sum of AverageSpan far inside 32 bits.
constexpr float kMaxStep = 32768.0f;

// Whether a frame at this position and step can be played: step a finite
// number in 0..kMaxStep and the advanced position below kPositionLimit.
// Positions are never negative (they start at a sample start and only move
// forward or back into a loop).
inline bool IsFollowable(float position, float step) {
  return step >= 0.0f && step <= kMaxStep &&
         static_cast<double>(position) + static_cast<double>(step) < kPositionLimit;
}

// The frame that index names once positions past loop_end are taken from
// loop_start onward: the result of subtracting the loop length while the
// index is at or past loop_end. Needs loop_start < loop_end.
inline uint32_t FoldIntoLoop(const WaveSlot& slot, uint32_t index) {
  if (index < slot.loop_end) return index;
  return slot.loop_start + (index - slot.loop_start) % (slot.loop_end - slot.loop_start);
}

// The signed value of a stored sample (offset form), -32767..32768.
inline int32_t SampleValue(const WaveSlot& slot, uint32_t index) {
  return static_cast<int32_t>(slot.samples[index]) - kSampleOffset;
}

// A step together with what dividing by it takes: its reciprocal, and whether
// multiplying by that is exactly dividing (a power of two).
struct SpanDivisor {
  float step;
  double inverse;
  bool exact_inverse;
};

SpanDivisor MakeSpanDivisor(float step);

// AverageSpan for a slot that IsSlotPlayable accepts, with a positive step for
// which IsFollowable holds. Inline, for the voices' loops.
namespace span_detail {

// A stored sample as AverageSpan takes it: reduced to 16 bits, so the stored
// 65535 counts as -32768.
inline int32_t SpanValue(const WaveSlot& slot, uint32_t index) {
  return static_cast<int16_t>(SampleValue(slot, index));
}

// sum / step in double precision, truncated, limited to -32767..32767. The
// product with the reciprocal is within a few units in the last place of the
// quotient, so whenever it lies well inside one whole number's interval it
// truncates the same way the quotient does; only near a whole number is the
// quotient itself needed.
inline int16_t SpanResult(int32_t sum, const SpanDivisor& divisor) {
  double x = sum * divisor.inverse;
  if (!divisor.exact_inverse) {
    const double magnitude = std::fabs(x);
    const double margin = magnitude * 0x1p-44;
    if (static_cast<int32_t>(magnitude - margin) != static_cast<int32_t>(magnitude + margin))
      x = sum / static_cast<double>(divisor.step);
  }
  return static_cast<int16_t>(std::clamp(static_cast<int32_t>(x), -32767, 32767));
}

// The sum of count stored frames from stored on, each as AverageSpan takes
// it. Eight at a time where SSE2 is there: a 16-bit subtraction wraps exactly
// as the reduction to 16 bits does, and pairwise multiply-adds by 1 widen and
// sum at once (no lane can overflow: at most 32768 frames).
inline int32_t SumRun(const uint16_t* stored, uint32_t count) {
  int32_t sum = 0;
  uint32_t i = 0;
#if defined(__SSE2__)
  if (count >= 8) {
    const __m128i offset = _mm_set1_epi16(static_cast<int16_t>(kSampleOffset));
    const __m128i ones = _mm_set1_epi16(1);
    __m128i lanes = _mm_setzero_si128();
    for (; i + 8 <= count; i += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stored + i));
      lanes = _mm_add_epi32(lanes, _mm_madd_epi16(_mm_sub_epi16(v, offset), ones));
    }
    lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(1, 0, 3, 2)));
    lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(2, 3, 0, 1)));
    sum = _mm_cvtsi128_si32(lanes);
  }
#endif
  for (; i < count; ++i) sum += static_cast<int16_t>(static_cast<uint16_t>(stored[i] - kSampleOffset));
  return sum;
}

// The sum of the frames from index on, count of them, each weighted 1, with
// positions past loop_end taken from loop_start on. Leaves index on the frame
// after the last one summed.
inline int32_t SumWholeFrames(const WaveSlot& slot, uint32_t& index, uint32_t count) {
  if (index + count < slot.loop_end) {
    // The common case: the whole frames lie inside the loop, or before it.
    const int32_t sum = SumRun(slot.samples + index, count);
    index += count;
    return sum;
  }
  int32_t sum = 0;
  while (count > 0) {
    const uint32_t run = std::min(count, slot.loop_end - index);
    sum += SumRun(slot.samples + index, run);
    index += run;
    if (index == slot.loop_end) index = slot.loop_start;
    count -= run;
  }
  return sum;
}

}  // namespace span_detail

// Walking the span frame by frame: the first frame is covered from the
// position to its end, which puts the position exactly on the next whole
// frame (below 2^24 that addition never rounds off the integer). From there
// every frame but the last is covered whole, each adds its value exactly, and
// the remaining span shrinks by exactly 1 per frame; so the frames in between
// are summed in one go, with the same result as the step-by-step walk.
//
// A span that ends inside its first frame goes the same way with the whole
// step as the first weight, no whole frames and a last weight of 0 (adding
// 0 changes no sum): that keeps an unpredictable branch out of the path.
inline int16_t AverageSpanIn(const WaveSlot& slot, float position, const SpanDivisor& divisor) {
  using namespace span_detail;
  const float step = divisor.step;
  const uint32_t first = static_cast<uint32_t>(position);
  const bool ends_in_first =
      static_cast<uint32_t>(static_cast<double>(position) + static_cast<double>(step)) == first;

  // A difference of two single-precision values taken in double precision
  // and rounded to single rounds exactly as the single-precision difference
  // does, so these stay in single precision; position - first is exact.
  const float w = 1.0f - (position - static_cast<float>(first));
  const float remaining = step - w;
  const uint32_t whole = ends_in_first ? 0 : static_cast<uint32_t>(remaining);
  const float first_weight = ends_in_first ? step : w;
  const float last_weight = ends_in_first ? 0.0f : remaining - static_cast<float>(whole);

  uint32_t index = FoldIntoLoop(slot, first);
  int32_t sum = static_cast<int32_t>(SpanValue(slot, index) * static_cast<double>(first_weight));
  index = index + 1 == slot.loop_end ? slot.loop_start : index + 1;
  sum += SumWholeFrames(slot, index, whole);
  // The frame the span ends in is read even when its weight is 0.
  sum = static_cast<int32_t>(sum + SpanValue(slot, index) * static_cast<double>(last_weight));
  return SpanResult(sum, divisor);
}

