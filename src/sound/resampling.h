// The rule of a voice in its wave slot, stated plainly, one frame at a time:
// where a position falls in the slot (the loop fold), what a voice reads there
// (the nearest sample, or the overlap-weighted mean of the frames its step
// covers), how its volume scales that, and where it goes next. The renderer
// runs its fast forms instead (span_sums.h, run_reads.h, voice_positions.h),
// which each say in their first line which of these they equal and which test
// proves it; the small inline pieces here they share.
#pragma once

#include <cstdint>

#include "instruments/instrument_set.h"

namespace chiptape {

// Below 2^24 a single-precision position holds every whole frame, and moving
// it by a whole number of frames is exact; that is what makes every loop
// subtraction move the position, and what the fast forms build on. A frame
// that would take a voice to this limit or past it is not played (the voice
// outputs 0 and stays where it is).
constexpr double kPositionLimit = 16777216.0;
// The widest step a voice is followed at: a whole slot's capacity per output
// frame. Wider steps come only from absurdly small frequency modifiers; the
// limit keeps every sum of an averaged read far inside 32 bits.
constexpr float kMaxStep = 32768.0f;

// Whether a frame at this position and step is played: the step a number in
// 0..kMaxStep and the advanced position below kPositionLimit. (Positions are
// never negative: they start at a sample start and only move forward or back
// into a loop.)
inline bool IsFollowable(float position, float step) {
  return step >= 0.0f && step <= kMaxStep &&
         static_cast<double>(position) + static_cast<double>(step) < kPositionLimit;
}

// The frame that index names: while it is at or past loop_end, the loop
// length is taken off it. Needs loop_start < loop_end.
inline uint32_t FoldIntoLoop(const WaveSlot& slot, uint32_t index) {
  // Taking the length off while index >= loop_end leaves the remainder.
  if (index < slot.loop_end) return index;
  return slot.loop_start + (index - slot.loop_start) % (slot.loop_end - slot.loop_start);
}

// The nearest-sample reading at a position of a playable slot.
inline int32_t NearestValue(const WaveSlot& slot, float position) {
  return SampleValue(slot, FoldIntoLoop(slot, static_cast<uint32_t>(position)));
}

// The averaged read: the overlap-weighted mean of the stored frames under
// [position, position + step), walked one frame at a time with the running sum
// truncated after every term, divided by step, limited to -32767..32767.
// 0 for a slot of set that cannot be played and for a position or step
// outside the range a voice is followed in.
int16_t AverageSpan(const InstrumentSet& set, int32_t slot, float position, float step);

// (value / 15) x volume in double precision, truncated, reduced to 16 bits.
int16_t ScaledByVolume(int32_t value, uint8_t volume);

// The pulse voices take the loop length off once; the triangle and the noise
// voice as often as it takes.
enum class Wrap { kOnce, kRepeated };

// Where a voice at position goes after a frame of step: moved on, back into
// the loop, and back to the sample start once at or past the slot's end.
float AdvancedPosition(const WaveSlot& slot, float position, float step, Wrap wrap);

}  // namespace chiptape
