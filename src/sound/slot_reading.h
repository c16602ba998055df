// What the voices and the averaging resampler share about reading a wave
// slot: folding a frame number into the loop, and the range of positions and
// steps within which a voice is followed.
#pragma once

#include <cstdint>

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
// which IsFollowable holds.
int16_t AverageSpanIn(const WaveSlot& slot, float position, const SpanDivisor& divisor);
