// AVX2 forms of a run's reads and scaling (run_reads.h says which rule each
// equals and which tests prove it): eight positions at a time. The averaged
// reads go in passes over a stretch of spans (their shapes, what they read,
// their means), the means in single precision where the step keeps every sum
// below 2^24, with each truncation decided exactly, and in double precision,
// the same operations as SummedSpan lane by lane, elsewhere.
#include "sound/run_reads.h"

#include <algorithm>

#include "sound/vector_path.h"

#if CHIPTAPE_HAS_AVX2_FORMS

#include <immintrin.h>

namespace chiptape {

namespace {

// Lanes 0-3 or 4-7 of eight, widened to double precision.
CHIPTAPE_AVX2 inline __m256d LowToDouble(__m256i v) {
  return _mm256_cvtepi32_pd(_mm256_castsi256_si128(v));
}
CHIPTAPE_AVX2 inline __m256d HighToDouble(__m256i v) {
  return _mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1));
}
CHIPTAPE_AVX2 inline __m256d LowToDouble(__m256 v) {
  return _mm256_cvtps_pd(_mm256_castps256_ps128(v));
}
CHIPTAPE_AVX2 inline __m256d HighToDouble(__m256 v) {
  return _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1));
}

CHIPTAPE_AVX2 inline bool AllLanes(__m256i mask) {
  return _mm256_movemask_ps(_mm256_castsi256_ps(mask)) == 0xFF;
}

constexpr int kTruncate = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;

// The steps whose means are worked out in single precision (SingleMeans):
// below the highest every sum of a span is within 32768 x 257 < 2^24; from
// the lowest on no product's error underflows.
constexpr float kSingleStepLowest = 0x1p-20f;
constexpr float kSingleStepHighest = 256.0f;

// Lanes whose d is within 0..most.
CHIPTAPE_AVX2 inline __m256i Within(__m256i d, int32_t most) {
  return _mm256_cmpeq_epi32(_mm256_max_epu32(d, _mm256_set1_epi32(most)), _mm256_set1_epi32(most));
}

// How far each lane's frame lies past lane 0's.
CHIPTAPE_AVX2 inline __m256i FromLaneZero(__m256i index, int32_t& lane_zero) {
  lane_zero = _mm_cvtsi128_si32(_mm256_castsi256_si128(index));
  return _mm256_sub_epi32(index, _mm256_set1_epi32(lane_zero));
}

// Eight positions close together read their frames out of one stretch of
// stored values with lane permutes instead of a gather (a gather is far
// slower). Stored values are 16 bits: a permute moves 32-bit words, so a
// value at an odd offset comes from the upper half of its word.

// The stored value at offsets d (0..15) of the 16 from `stored` on.
CHIPTAPE_AVX2 inline __m256i ValuesInWindow(const uint16_t* stored, __m256i d) {
  const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stored));
  const __m256i word = _mm256_permutevar8x32_epi32(words, _mm256_srli_epi32(d, 1));
  const __m256i shift = _mm256_slli_epi32(_mm256_and_si256(d, _mm256_set1_epi32(1)), 4);
  return _mm256_and_si256(_mm256_srlv_epi32(word, shift), _mm256_set1_epi32(0xFFFF));
}

// The stored values at offsets d (0..14) and d + 1 of the 17 from `stored`
// on, as one 32-bit word (the first in the low half): from the words starting
// at even offsets or, for an odd d, from those starting one value later.
CHIPTAPE_AVX2 inline __m256i PairsInWindow(const uint16_t* stored, __m256i d) {
  const __m256i even = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stored));
  const __m256i odd = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stored + 1));
  const __m256i word = _mm256_srli_epi32(d, 1);
  const __m256 a = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(even, word));
  const __m256 b = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(odd, word));
  return _mm256_castps_si256(_mm256_blendv_ps(a, b, _mm256_castsi256_ps(_mm256_slli_epi32(d, 31))));
}

// The stored values at eight indices, loaded one by one.
CHIPTAPE_AVX2 inline __m256i StoredAt(const uint16_t* samples, __m256i index) {
  alignas(32) int32_t at[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
  return _mm256_setr_epi32(samples[at[0]], samples[at[1]], samples[at[2]], samples[at[3]],
                           samples[at[4]], samples[at[5]], samples[at[6]], samples[at[7]]);
}

// The last index a window of `count` values may start at: the sound's spare
// value past its end is the last one a window may take.
constexpr int32_t LastWindowStart(int32_t count) {
  return static_cast<int32_t>(kMaxWaveFrames) + 1 - count;
}

// The entries of lanes a, b (low half) and c, d (high half).
CHIPTAPE_AVX2 inline __m256i EntryPairs(const long long* entries, const int32_t* index, int a, int b,
                                        int c, int d) {
  const __m128i low = _mm_insert_epi64(_mm_cvtsi64_si128(entries[index[a]]), entries[index[b]], 1);
  const __m128i high = _mm_insert_epi64(_mm_cvtsi64_si128(entries[index[c]]), entries[index[d]], 1);
  return _mm256_set_m128i(high, low);
}

// Four spans' weighted sums and SpanQuotient of them: the same products,
// truncations and nudged quotient as SummedSpan, in double precision. The
// first term plus the whole frames (none with a step below 1) is a whole
// number within 2^31, so exact; the last product is exact too, so adding it
// in a fused multiply-add rounds once, as adding the product does. The
// quotient's product with the reciprocal is fused with the nudge, which only
// takes a rounding out of the bound SpanQuotient works with. Only the lower
// limit can be reached: the weights add up to the step within a part in
// 2^24, so a mean of values up to 32767 never truncates above 32767.
template <bool kWide>
CHIPTAPE_AVX2 inline __m128i Means(__m256d first_value, __m256d first_weight, __m256d whole_sum,
                                   __m256d last_value, __m256d last_weight, __m256d inverse) {
  __m256d partial = _mm256_round_pd(_mm256_mul_pd(first_value, first_weight), kTruncate);
  if constexpr (kWide) partial = _mm256_add_pd(partial, whole_sum);
  const __m256d sum = _mm256_round_pd(_mm256_fmadd_pd(last_value, last_weight, partial), kTruncate);
  const __m256d nudge =
      _mm256_or_pd(_mm256_and_pd(sum, _mm256_set1_pd(-0.0)), _mm256_set1_pd(kQuotientNudge));
  const __m256d x = _mm256_fmadd_pd(sum, inverse, nudge);
  return _mm256_cvttpd_epi32(_mm256_max_pd(x, _mm256_set1_pd(-32767.0)));
}

// The same eight means in single precision, for steps within
// kSingleStepLowest..kSingleStepHighest, where every sum stays below 2^24 and
// so is a whole number a float holds. Each product v x w is taken as its
// rounded value h and its exact error l (a fused multiply-subtract): nothing
// here underflows, so h + l is the product itself, and what truncating it
// gives is read off h and l. No whole number lies strictly between h and
// h + l (it would be nearer than h), so:
// - for h >= 0, floor(h + l) is trunc(h), or trunc of the float just below h
//   when l is negative: the first term is worked on |v| and given v's sign;
// - floor(h + l) is floor(h), less 1 when h is whole and l negative; the
//   product is whole when h is and l is 0.
// The running sum is a whole number I; trunc(I + x) is I + floor(x), plus 1
// when that is negative and x is not whole.
// The quotient of m = |sum| by the step: with a reciprocal rounded 2^-20
// low, e = floor(m x reciprocal + 1) is the truncated quotient or one more
// (the product lies between 2^-19 and 2^-21 below the exact quotient, and
// the sum's rounding moves it less than 2^-8), and the sign of m - e x step,
// exact in a fused multiply-add, says which.
struct SingleDivisor {
  __m256 step;
  __m256 low_inverse;
};

constexpr double kLowInverse = 1.0 - 0x1p-20;

template <bool kWide>
CHIPTAPE_AVX2 inline __m256i SingleMeans(__m256i first_value, __m256 first_weight, __m256i whole_sum,
                                         __m256i last_value, __m256 last_weight,
                                         const SingleDivisor& divisor) {
  const __m256 zero = _mm256_setzero_ps();
  const __m256 a = _mm256_cvtepi32_ps(_mm256_abs_epi32(first_value));
  const __m256 a_h = _mm256_mul_ps(a, first_weight);
  const __m256 a_l = _mm256_fmsub_ps(a, first_weight, a_h);
  // One less in h's bits is the float just below it.
  const __m256i a_floor = _mm256_cvttps_epi32(_mm256_castsi256_ps(
      _mm256_add_epi32(_mm256_castps_si256(a_h), _mm256_srai_epi32(_mm256_castps_si256(a_l), 31))));
  __m256i partial = _mm256_sign_epi32(a_floor, first_value);
  if constexpr (kWide) partial = _mm256_add_epi32(partial, whole_sum);
  const __m256 v = _mm256_cvtepi32_ps(last_value);
  const __m256 h = _mm256_mul_ps(v, last_weight);
  const __m256 l = _mm256_fmsub_ps(v, last_weight, h);
  const __m256 h_floor = _mm256_floor_ps(h);
  const __m256 h_whole = _mm256_cmp_ps(h_floor, h, _CMP_EQ_OQ);
  const __m256 one_less = _mm256_and_ps(h_whole, _mm256_cmp_ps(l, zero, _CMP_LT_OQ));
  const __m256 x_whole = _mm256_and_ps(h_whole, _mm256_cmp_ps(l, zero, _CMP_EQ_OQ));
  const __m256i floored = _mm256_add_epi32(
      partial, _mm256_add_epi32(_mm256_cvttps_epi32(h_floor), _mm256_castps_si256(one_less)));
  const __m256i up = _mm256_andnot_si256(_mm256_castps_si256(x_whole), _mm256_srai_epi32(floored, 31));
  const __m256i sum = _mm256_sub_epi32(floored, up);
  const __m256 m = _mm256_cvtepi32_ps(_mm256_abs_epi32(sum));
  const __m256 e = _mm256_floor_ps(_mm256_fmadd_ps(m, divisor.low_inverse, _mm256_set1_ps(1.0f)));
  const __m256 over = _mm256_cmp_ps(_mm256_fnmadd_ps(e, divisor.step, m), zero, _CMP_LT_OQ);
  const __m256i quotient = _mm256_add_epi32(_mm256_cvttps_epi32(e), _mm256_castps_si256(over));
  return _mm256_sign_epi32(_mm256_min_epi32(quotient, _mm256_set1_epi32(32767)), sum);
}

// What the means of eight spans are worked out from.
struct EightParts {
  __m256i first_value, whole_sum, last_value;
  __m256 first_weight, last_weight;
};

// Where eight spans at a step of at least 1 begin and end, and their weights.
struct EightShapes {
  alignas(32) int32_t first[8];
  alignas(32) int32_t last[8];
  __m256 first_weight, last_weight;
  bool shared;  // each span but the eighth ends in the frame the next one starts in
};

// The shapes of eight spans at a step of at least 1. Returns the lanes whose
// spans need the fold (bit k for span k): their frames are taken as frame 0
// here, and their means worked out the whole way of SummedSpan afterwards.
CHIPTAPE_AVX2 inline uint32_t WideShapes(const WaveSlot& slot, __m256 step, const float* at,
                                         EightShapes& shapes) {
  const __m256 p = _mm256_loadu_ps(at);
  __m256i first = _mm256_cvttps_epi32(p);
  const __m256 w = _mm256_sub_ps(_mm256_set1_ps(1.0f), _mm256_sub_ps(p, _mm256_cvtepi32_ps(first)));
  const __m256 remaining = _mm256_sub_ps(step, w);
  const __m256i whole = _mm256_cvttps_epi32(remaining);
  __m256i last = _mm256_add_epi32(_mm256_add_epi32(first, whole), _mm256_set1_epi32(1));
  const __m256i folds = _mm256_cmpgt_epi32(last, _mm256_set1_epi32(static_cast<int32_t>(slot.loop_end) - 1));
  const uint32_t fold_lanes = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(folds)));
  if (fold_lanes != 0) {
    first = _mm256_andnot_si256(folds, first);
    last = _mm256_andnot_si256(folds, last);
  }
  _mm256_store_si256(reinterpret_cast<__m256i*>(shapes.first), first);
  _mm256_store_si256(reinterpret_cast<__m256i*>(shapes.last), last);
  const __m256i next_first = _mm256_permutevar8x32_epi32(first, _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 7));
  shapes.shared = AllLanes(_mm256_or_si256(_mm256_cmpeq_epi32(last, next_first),
                                           _mm256_setr_epi32(0, 0, 0, 0, 0, 0, 0, -1)));
  shapes.first_weight = w;
  shapes.last_weight = _mm256_sub_ps(remaining, _mm256_cvtepi32_ps(whole));
  return fold_lanes;
}

// What eight spans of WideShapes read: the entries (value, before) of the
// first and the last frame, loaded in the lane order (0, 1, 4, 5) and (2, 3,
// 6, 7) that the shuffles below put back in place. In a steady run each span
// mostly ends in the frame the next one starts in; then the last entries are
// the first entries a lane on, and only the eighth span's needs a load of
// its own. (One by one: on some processors a gather is slower than the loads
// it stands for.)
CHIPTAPE_AVX2 inline void WideReads(const SpanSums& sums, const EightShapes& shapes, EightParts& parts) {
  const long long* entries = reinterpret_cast<const long long*>(sums.entries.data());
  const int32_t* first = shapes.first;
  const int32_t* last = shapes.last;
  const __m256i f0i = EntryPairs(entries, first, 0, 1, 4, 5);
  const __m256i f1i = EntryPairs(entries, first, 2, 3, 6, 7);
  const __m256 f0 = _mm256_castsi256_ps(f0i), f1 = _mm256_castsi256_ps(f1i);
  __m256 l0, l1;
  if (shapes.shared) {
    const __m256i eighth =
        _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(entries + last[7])));
    // (1, 2, 5, 6) and (3, 4, 7, eighth).
    l0 = _mm256_castsi256_ps(_mm256_alignr_epi8(f1i, f0i, 8));
    l1 = _mm256_castsi256_ps(_mm256_alignr_epi8(_mm256_permute2x128_si256(f0i, eighth, 0x21), f1i, 8));
  } else {
    l0 = _mm256_castsi256_ps(EntryPairs(entries, last, 0, 1, 4, 5));
    l1 = _mm256_castsi256_ps(EntryPairs(entries, last, 2, 3, 6, 7));
  }
  const __m256i first_value = _mm256_castps_si256(_mm256_shuffle_ps(f0, f1, _MM_SHUFFLE(2, 0, 2, 0)));
  const __m256i first_before = _mm256_castps_si256(_mm256_shuffle_ps(f0, f1, _MM_SHUFFLE(3, 1, 3, 1)));
  const __m256i last_before = _mm256_castps_si256(_mm256_shuffle_ps(l0, l1, _MM_SHUFFLE(3, 1, 3, 1)));
  parts.first_value = first_value;
  parts.last_value = _mm256_castps_si256(_mm256_shuffle_ps(l0, l1, _MM_SHUFFLE(2, 0, 2, 0)));
  parts.whole_sum = _mm256_sub_epi32(_mm256_sub_epi32(last_before, first_before), first_value);
  parts.first_weight = shapes.first_weight;
  parts.last_weight = shapes.last_weight;
}

// Eight spans at a step below 1, or false (nothing written) when any of them
// needs the fold or starts before frame 1. None covers a frame whole, and the
// test for ending in the first frame (step < w) is exact in single precision
// from frame 1 on, where w = 1 - (p - first) needs no rounding.
CHIPTAPE_AVX2 inline bool NarrowSpans(const WaveSlot& slot, const uint16_t* stored, __m256 step,
                                      const float* at, EightParts& parts) {
  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256 p = _mm256_loadu_ps(at);
  const __m256i first = _mm256_cvttps_epi32(p);
  const __m256 w = _mm256_sub_ps(one, _mm256_sub_ps(p, _mm256_cvtepi32_ps(first)));
  const __m256 ends_in_first = _mm256_cmp_ps(step, w, _CMP_LT_OQ);
  const __m256i last = _mm256_add_epi32(first, _mm256_set1_epi32(1));
  const __m256i inside =
      _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int32_t>(slot.loop_end)), last),
                       _mm256_castps_si256(_mm256_cmp_ps(p, one, _CMP_GE_OQ)));
  if (!AllLanes(inside)) return false;
  // The first frame and the one after it as one 32-bit word (the sound has
  // a spare value past its end); the 16-bit subtraction wraps exactly as
  // the reduction to 16 bits does. With steps below 1 the positions of a
  // steady run lie within eight frames.
  int32_t lane_zero;
  const __m256i d = FromLaneZero(first, lane_zero);
  const __m256i pairs =
      lane_zero <= LastWindowStart(17) && AllLanes(Within(d, 14))
          ? PairsInWindow(stored + lane_zero, d)
          : _mm256_i32gather_epi32(reinterpret_cast<const int*>(stored), first, 2);
  const __m256i v = _mm256_sub_epi16(pairs, _mm256_set1_epi16(static_cast<int16_t>(kSampleOffset)));
  parts.first_value = _mm256_srai_epi32(_mm256_slli_epi32(v, 16), 16);
  parts.last_value = _mm256_srai_epi32(v, 16);
  parts.whole_sum = _mm256_setzero_si256();
  parts.first_weight = _mm256_blendv_ps(w, step, ends_in_first);
  parts.last_weight = _mm256_andnot_ps(ends_in_first, _mm256_sub_ps(step, w));
  return true;
}

template <bool kWide, bool kSingle>
CHIPTAPE_AVX2 inline void EightMeans(const EightParts& p, __m256d inverse, const SingleDivisor& single,
                                     int32_t* values) {
  if constexpr (kSingle) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(values),
                        SingleMeans<kWide>(p.first_value, p.first_weight, p.whole_sum, p.last_value,
                                           p.last_weight, single));
  } else {
    const __m128i low = Means<kWide>(LowToDouble(p.first_value), LowToDouble(p.first_weight),
                                     LowToDouble(p.whole_sum), LowToDouble(p.last_value),
                                     LowToDouble(p.last_weight), inverse);
    const __m128i high = Means<kWide>(HighToDouble(p.first_value), HighToDouble(p.first_weight),
                                      HighToDouble(p.whole_sum), HighToDouble(p.last_value),
                                      HighToDouble(p.last_weight), inverse);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(values), _mm256_set_m128i(high, low));
  }
}

// The reads of a stretch of spans first, then their means: two passes whose
// long dependency chains the processor can overlap from one group of eight
// to the next, where one pass would leave it waiting.
constexpr uint32_t kGroupsPerPass = 8;

// Returns how many spans were worked out alone.
template <bool kWide, bool kSingle>
CHIPTAPE_AVX2 uint32_t Spans(const WaveSlot& slot, const SpanSums& sums, const SpanDivisor& divisor,
                             const float* at, int32_t* values, uint32_t count) {
  const __m256 step = _mm256_set1_ps(divisor.step);
  const __m256d inverse = _mm256_set1_pd(divisor.inverse);
  const SingleDivisor single{
      step, _mm256_set1_ps(static_cast<float>(static_cast<float>(divisor.inverse) * kLowInverse))};
  // The sound's values, looked up once: the stores below could alias them.
  const uint16_t* stored = &slot.samples[0];
  EightParts parts[kGroupsPerPass];
  EightShapes shapes[kGroupsPerPass];
  // Per group: the lanes worked out the whole way of SummedSpan instead
  // (0xFF: the whole group).
  uint32_t by_span[kGroupsPerPass];
  uint32_t alone = 0;
  uint32_t i = 0;
  while (i + 8 <= count) {
    const uint32_t groups = std::min((count - i) / 8, kGroupsPerPass);
    for (uint32_t g = 0; g < groups; ++g) {
      if constexpr (kWide)
        by_span[g] = WideShapes(slot, step, at + i + 8 * g, shapes[g]);
      else
        by_span[g] = NarrowSpans(slot, stored, step, at + i + 8 * g, parts[g]) ? 0 : 0xFF;
    }
    if constexpr (kWide)
      for (uint32_t g = 0; g < groups; ++g) WideReads(sums, shapes[g], parts[g]);
    for (uint32_t g = 0; g < groups; ++g) {
      int32_t* group_values = values + i + 8 * g;
      if (by_span[g] != 0xFF) EightMeans<kWide, kSingle>(parts[g], inverse, single, group_values);
      alone += static_cast<uint32_t>(__builtin_popcount(by_span[g]));
      for (uint32_t lanes = by_span[g]; lanes != 0; lanes &= lanes - 1) {
        const uint32_t k = static_cast<uint32_t>(__builtin_ctz(lanes));
        group_values[k] = SummedSpan(slot, sums, at[i + 8 * g + k], divisor);
      }
    }
    i += 8 * groups;
  }
  alone += count - i;
  for (; i < count; ++i) values[i] = SummedSpan(slot, sums, at[i], divisor);
  return alone;
}

// Sixteen results narrowed to their low 16 bits (sign-extending them first
// keeps the packing from saturating), in order.
CHIPTAPE_AVX2 inline void StoreLow16(__m256i a, __m256i b, int16_t* out) {
  a = _mm256_srai_epi32(_mm256_slli_epi32(a, 16), 16);
  b = _mm256_srai_epi32(_mm256_slli_epi32(b, 16), 16);
  const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), _MM_SHUFFLE(3, 1, 2, 0));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
}

// Below volume 15: v x volume is exact in single precision (below 2^20), and
// its fifteenth, taken by the rounded reciprocal, lies within 0.005 of the
// exact one, which is a whole number or at least 1/15 from one; moved 1/30
// further from zero it truncates as the quotient does.
CHIPTAPE_AVX2 inline __m256i QuotientOf(__m256i v, __m256 volume) {
  const __m256 x = _mm256_mul_ps(_mm256_cvtepi32_ps(v), volume);
  const __m256 nudge = _mm256_or_ps(_mm256_and_ps(x, _mm256_set1_ps(-0.0f)), _mm256_set1_ps(1.0f / 30));
  return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(x, _mm256_set1_ps(1.0f / 15)), nudge));
}

// At volume 15: (v / 15) x 15 itself in double precision, with the quotient
// rounded as a division rounds it but without dividing: the product with
// the rounded reciprocal, corrected once by its exact remainder (a fused
// multiply-add). The correction gives the rounded quotient for every value
// a voice can read, which the scaling test checks one by one.
CHIPTAPE_AVX2 inline __m128i FullVolume(__m128i v) {
  const __m256d x = _mm256_cvtepi32_pd(v);
  const __m256d fifteen = _mm256_set1_pd(15.0), reciprocal = _mm256_set1_pd(1.0 / 15.0);
  const __m256d estimate = _mm256_mul_pd(x, reciprocal);
  const __m256d remainder = _mm256_fnmadd_pd(estimate, fifteen, x);
  const __m256d quotient = _mm256_fmadd_pd(remainder, reciprocal, estimate);
  return _mm256_cvttpd_epi32(_mm256_mul_pd(quotient, fifteen));
}

CHIPTAPE_AVX2 inline __m256i FullVolume(__m256i v) {
  return _mm256_set_m128i(FullVolume(_mm256_extracti128_si256(v, 1)), FullVolume(_mm256_castsi256_si128(v)));
}

}  // namespace

namespace run_reads_avx2 {

CHIPTAPE_AVX2 void NearestValues(const WaveSlot& slot, const float* at, int32_t* values,
                                 uint32_t count) {
  const __m256i loop_end = _mm256_set1_epi32(static_cast<int32_t>(slot.loop_end));
  const uint16_t* samples = &slot.samples[0];
  uint32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i index = _mm256_cvttps_epi32(_mm256_loadu_ps(at + i));
    if (AllLanes(_mm256_cmpgt_epi32(loop_end, index))) {
      int32_t lane_zero;
      const __m256i d = FromLaneZero(index, lane_zero);
      // Within 16 frames of each other: from one window; else 32 bits from
      // each frame on (the frame and the one after it).
      const __m256i stored_values = lane_zero <= LastWindowStart(16) && AllLanes(Within(d, 15))
                                        ? ValuesInWindow(samples + lane_zero, d)
                                        : StoredAt(samples, index);
      const __m256i v = _mm256_sub_epi32(stored_values, _mm256_set1_epi32(kSampleOffset));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + i), v);
    } else {
      for (uint32_t k = i; k < i + 8; ++k) values[k] = NearestValue(slot, at[k]);
    }
  }
  for (; i < count; ++i) values[i] = NearestValue(slot, at[i]);
}

CHIPTAPE_AVX2 uint32_t AveragedValues(const WaveSlot& slot, const SpanSums& sums,
                                      const SpanDivisor& divisor, const float* at, int32_t* values,
                                      uint32_t count) {
  const bool single = divisor.step >= kSingleStepLowest && divisor.step <= kSingleStepHighest;
  if (divisor.step >= 1.0f) {
    return single ? Spans<true, true>(slot, sums, divisor, at, values, count)
                  : Spans<true, false>(slot, sums, divisor, at, values, count);
  }
  return single ? Spans<false, true>(slot, sums, divisor, at, values, count)
                : Spans<false, false>(slot, sums, divisor, at, values, count);
}

CHIPTAPE_AVX2 void ScaleValues(const int32_t* values, uint8_t volume, int16_t* out,
                               uint32_t count) {
  uint32_t i = 0;
  if (volume < 15) {
    const __m256 v = _mm256_set1_ps(static_cast<float>(volume));
    for (; i + 16 <= count; i += 16) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + i));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + i + 8));
      StoreLow16(QuotientOf(a, v), QuotientOf(b, v), out + i);
    }
  } else if (volume == 15) {
    for (; i + 16 <= count; i += 16) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + i));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + i + 8));
      StoreLow16(FullVolume(a), FullVolume(b), out + i);
    }
  }
  for (; i < count; ++i) out[i] = ScaledByVolume(values[i], volume);
}

CHIPTAPE_AVX2 void NarrowValues(const int32_t* values, int16_t* out, uint32_t count) {
  uint32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    StoreLow16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + i)),
               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + i + 8)), out + i);
  }
  for (; i < count; ++i) out[i] = static_cast<int16_t>(values[i]);
}

CHIPTAPE_AVX2 void StretchPositions(float here, float increment, int32_t frames, float* at) {
  // The product and the sum rounded one by one, as the scalar form rounds
  // them (no fused multiply-add).
  const __m256 start = _mm256_set1_ps(here), step = _mm256_set1_ps(increment);
  __m256i k = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  int32_t i = 0;
  for (; i + 8 <= frames; i += 8) {
    _mm256_storeu_ps(at + i, _mm256_add_ps(start, _mm256_mul_ps(_mm256_cvtepi32_ps(k), step)));
    k = _mm256_add_epi32(k, _mm256_set1_epi32(8));
  }
  for (; i < frames; ++i) at[i] = here + static_cast<float>(i) * increment;
}

}  // namespace run_reads_avx2

}  // namespace chiptape

#else

namespace chiptape {

// Without the instructions the forms are never chosen; these keep the
// program whole.
namespace run_reads_avx2 {
void NearestValues(const WaveSlot&, const float*, int32_t*, uint32_t) {}
uint32_t AveragedValues(const WaveSlot&, const SpanSums&, const SpanDivisor&, const float*, int32_t*,
                        uint32_t) {
  return 0;
}
void ScaleValues(const int32_t*, uint8_t, int16_t*, uint32_t) {}
void NarrowValues(const int32_t*, int16_t*, uint32_t) {}
void StretchPositions(float, float, int32_t, float*) {}
}  // namespace run_reads_avx2

}  // namespace chiptape

#endif
