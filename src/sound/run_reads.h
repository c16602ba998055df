// Fast forms of a voice's reads and volume scaling over a run of positions at
// one step: NearestValues equals NearestValue (resampling.h) at each position,
// AveragedValues equals AverageSpan, ScaleValues equals ScaledByVolume, and
// StretchPositions the single-precision sums of voice_positions.h's stretches;
// proved on every vector path by SoundResamplingTest.RunsAgreeWithTheFrameByFrameWalk,
// SoundResamplingTest.ProductsNextToWholeNumbersTruncateAsTheWalk,
// SoundRenderTest.RunsAndSingleFramesMatchTheReference,
// SoundRenderTest.PositionsFollowTheReferenceWhereStepsTie and
// SoundVoicesTest.ScalingMatchesDoublePrecisionForEveryValueAndVolume.
#pragma once

#include <cstdint>

#include "instruments/wave_bank.h"
#include "sound/span_sums.h"
#include "sound/vector_path.h"

namespace chiptape {

// For all of these: a slot IsSlotPlayable accepts and positions IsFollowable
// accepts with the step; path names the forms that run (the AVX2 ones only
// where the machine has them).

// values[i] = NearestValue(slot, at[i]).
void NearestValues(VectorPath path, const WaveSlot& slot, const float* at, int32_t* values, uint32_t count);

// values[i] = the averaged read at at[i] over the divisor's step (positive),
// with the slot's SumsOf. Returns how many of them were worked out alone, the
// whole way of SummedSpan, instead of with the vector forms.
uint32_t AveragedValues(VectorPath path, const WaveSlot& slot, const SpanSums& sums, const SpanDivisor& divisor,
                        const float* at, int32_t* values, uint32_t count);

// out[i] = ScaledByVolume(values[i], volume), for values within -32768..32768.
void ScaleValues(VectorPath path, const int32_t* values, uint8_t volume, int16_t* out, uint32_t count);

// out[i] = the low 16 bits of values[i] (the triangle, which has no volume).
void NarrowValues(VectorPath path, const int32_t* values, int16_t* out, uint32_t count);

// at[k] = here + k x increment for k below frames, the product and the sum
// each rounded to single precision.
void StretchPositions(VectorPath path, float here, float increment, int32_t frames, float* at);

// The AVX2 forms of the above, for the kAvx2 path only (run_reads_avx2.cpp).
namespace run_reads_avx2 {
void NearestValues(const WaveSlot& slot, const float* at, int32_t* values, uint32_t count);
uint32_t AveragedValues(const WaveSlot& slot, const SpanSums& sums, const SpanDivisor& divisor,
                        const float* at, int32_t* values, uint32_t count);
void ScaleValues(const int32_t* values, uint8_t volume, int16_t* out, uint32_t count);
void NarrowValues(const int32_t* values, int16_t* out, uint32_t count);
void StretchPositions(float here, float increment, int32_t frames, float* at);
}  // namespace run_reads_avx2

}  // namespace chiptape
