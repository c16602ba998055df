// Fast form of AdvancedPosition (resampling.h) for a run of frames: the
// positions a voice reads at, frame after frame, and where it is after them;
// proved by SoundRenderTest.PositionsFollowTheReferenceWhereStepsTie and
// SoundRenderTest.RunsAndSingleFramesMatchTheReference. Inside a binade every
// sum moves by the same exact increment, so a stretch of positions is worked
// out at once.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "instruments/wave_bank.h"
#include "sound/resampling.h"
#include "sound/run_reads.h"
#include "sound/vector_path.h"

namespace chiptape {

namespace voice_positions {

// The fields of a slot a voice's frames use, as single-precision values
// where they are compared with positions (all exact: a slot holds at most
// 32768 frames).
struct SlotView {
  const WaveSlot& slot;
  float loop_end;
  float loop_length;
  float frames;
  float sample_start;
};

inline SlotView ViewOf(const WaveSlot& slot) {
  return SlotView{slot, static_cast<float>(slot.loop_end),
                  static_cast<float>(slot.loop_end - slot.loop_start),
                  static_cast<float>(slot.frames), static_cast<float>(slot.sample_start)};
}

// AdvancedPosition from the advanced position p: moved back into the loop
// (once for the pulse voices, as often as needed for the others) and back to
// the sample start once it is at or past the slot's end. Below kPositionLimit
// each subtraction of the loop length is exact, so the repeated one is done as
// a single fold of the whole-frame part.
template <Wrap kWrap>
float Wrapped(const SlotView& view, float p) {
  if (p >= view.loop_end) {
    if constexpr (kWrap == Wrap::kOnce) {
      p -= view.loop_length;
    } else {
      const uint32_t whole = static_cast<uint32_t>(p);
      p = static_cast<float>(FoldIntoLoop(view.slot, whole)) + (p - static_cast<float>(whole));
    }
  }
  return p >= view.frames ? view.sample_start : p;
}

// How many frames from here on move by one and the same increment, and that
// increment. Inside one binade [2^e, 2^(e+1)) a position is a whole number of
// the binade's units, so adding the step rounds the same way at every
// position: the sum is the position plus the step rounded to whole units,
// unless the step lies exactly halfway between two (then the rounding goes
// to even and depends on the position). The run ends before the first sum
// that would leave the binade or reach the loop's end (where a wrap or the
// slot's end would apply). Returns 0 where it does not hold.
struct SteadyRun {
  uint32_t frames;
  float increment;
};

// 2^n as a double, for n well inside the normal range.
inline double PowerOfTwo(int n) {
  const uint64_t bits = static_cast<uint64_t>(1023 + n) << 52;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

inline SteadyRun SteadyFrom(const SlotView& view, float here, float step, uint32_t most) {
  if (!(here >= 1.0f)) return {0, 0.0f};
  uint32_t bits;
  std::memcpy(&bits, &here, sizeof bits);
  const int exponent = static_cast<int>(bits >> 23) - 127;  // here lies in [2^exponent, 2^(exponent+1))
  const double top = PowerOfTwo(exponent + 1);
  const double unit = PowerOfTwo(exponent - 23);
  const float next = here + step;
  const double bound = std::min(top, static_cast<double>(view.loop_end));
  if (!(next < bound)) return {0, 0.0f};
  const float increment = next - here;  // exact: both are whole units of the binade
  if (std::fabs(static_cast<double>(step) - increment) == unit / 2) return {0, 0.0f};
  // In units of the binade, all whole numbers below 2^24 (so is the bound:
  // loop_end is a whole number and a unit at most 1).
  const double per_unit = PowerOfTwo(23 - exponent);
  const uint64_t position_units = (bits & 0x7FFFFFu) | 0x800000u;
  const uint64_t increment_units = static_cast<uint64_t>(increment * per_unit);
  const uint64_t bound_units = static_cast<uint64_t>(bound * per_unit);
  uint64_t frames = most;
  if (increment_units > 0)
    frames = std::min<uint64_t>(most, (bound_units - position_units - 1) / increment_units + 1);
  return {static_cast<uint32_t>(frames), increment};
}

// Whether every frame from position on reads at one place, which goes in
// here: a zero period (each frame back at the sample start) or a position
// that a frame's move leaves where it is. The same as Positions giving here
// for every frame, and leaving the voice at StillAfter.
template <Wrap kWrap>
bool StillAt(const SlotView& view, float step, bool zero_period, float position, float& here) {
  here = zero_period ? view.sample_start : position;
  if (!IsFollowable(here, step)) return false;
  return zero_period || Wrapped<kWrap>(view, here + step) == here;
}

// Where a still voice at here is after any number of frames, one or more.
template <Wrap kWrap>
float StillAfter(const SlotView& view, float step, float here) {
  return Wrapped<kWrap>(view, here + step);
}

// The positions of up to count frames into at (or nowhere, for a voice
// that is not heard and only moves on), from position on, which is left
// after the last of them, the stretches written in path's vector forms.
// Returns how many frames can be played: the first that would take the voice
// out of the range it is followed in ends the run.
template <Wrap kWrap>
uint32_t Positions(VectorPath path, const SlotView& view, float step, bool zero_period, float& position,
                   float* at, uint32_t count) {
  if (zero_period) {
    // A zero period keeps returning the voice to its sample start.
    const float here = view.sample_start;
    if (count == 0 || !IsFollowable(here, step)) return 0;
    if (at != nullptr)
      for (uint32_t i = 0; i < count; ++i) at[i] = here;
    position = Wrapped<kWrap>(view, here + step);
    return count;
  }
  uint32_t i = 0;
  while (i < count) {
    const float here = position;
    if (!IsFollowable(here, step)) break;
    // Working out a stretch costs more than a few single sums.
    const SteadyRun run = count - i >= 8 ? SteadyFrom(view, here, step, count - i) : SteadyRun{0, 0.0f};
    if (run.frames > 1) {
      // Each of these positions and products is a whole number of units
      // below the binade's top, so exact.
      const int32_t frames = static_cast<int32_t>(run.frames);
      if (at != nullptr) StretchPositions(path, here, run.increment, frames, at + i);
      i += run.frames;
      position = Wrapped<kWrap>(view, (here + static_cast<float>(frames - 1) * run.increment) + step);
      continue;
    }
    if (at != nullptr) at[i] = here;
    ++i;
    // A float sum rounds exactly as the double sum rounded to float would.
    position = Wrapped<kWrap>(view, here + step);
  }
  return i;
}

}  // namespace voice_positions

}  // namespace chiptape
