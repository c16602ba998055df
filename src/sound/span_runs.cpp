// Averaged reads for a run of positions, in passes: what each span's weights
// are (the same single- and double-precision steps AverageSpanIn takes, free
// of each other from one position to the next, so the compiler can vectorize
// them), then the reads and sums, then the divisions.
#include "sound/span_runs.h"

#include <algorithm>

namespace {

using namespace span_detail;

constexpr uint32_t kSpanPass = 64;

// How one span falls on the stored frames.
struct SpanShapes {
  int32_t first[kSpanPass];  // the frame the span starts in
  int32_t whole[kSpanPass];  // frames covered whole after it
  float first_weight[kSpanPass];
  float last_weight[kSpanPass];
};

inline void ShapeOne(const float* at, float step, uint32_t i, SpanShapes& s) {
  const float position = at[i];
  const int32_t first = static_cast<int32_t>(position);
  // The sum rounded to double lies below first + 1 exactly when its whole
  // part is first.
  const bool ends_in_first =
      static_cast<double>(position) + static_cast<double>(step) < static_cast<double>(first) + 1.0;
  const float w = 1.0f - (position - static_cast<float>(first));
  const float remaining = step - w;
  const int32_t whole = ends_in_first ? 0 : static_cast<int32_t>(remaining);
  s.first[i] = first;
  s.whole[i] = whole;
  s.first_weight[i] = ends_in_first ? step : w;
  s.last_weight[i] = ends_in_first ? 0.0f : remaining - static_cast<float>(whole);
}

// ShapeOne four positions at a time: the same operations lane by lane, the
// choices made with masks.
void Shapes(const float* at, float step, uint32_t count, SpanShapes& s) {
  uint32_t i = 0;
#if defined(__SSE2__)
  const __m128 steps = _mm_set1_ps(step);
  const __m128d steps_d = _mm_set1_pd(static_cast<double>(step));
  const __m128 ones = _mm_set1_ps(1.0f);
  const __m128d ones_d = _mm_set1_pd(1.0);
  for (; i + 4 <= count; i += 4) {
    const __m128 position = _mm_loadu_ps(at + i);
    const __m128i first = _mm_cvttps_epi32(position);
    const __m128d low = _mm_add_pd(_mm_cvtps_pd(position), steps_d);
    const __m128d high = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(position, position)), steps_d);
    const __m128d low_limit = _mm_add_pd(_mm_cvtepi32_pd(first), ones_d);
    const __m128d high_limit =
        _mm_add_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(first, _MM_SHUFFLE(3, 2, 3, 2))), ones_d);
    const __m128 ends_in_first =
        _mm_shuffle_ps(_mm_castpd_ps(_mm_cmplt_pd(low, low_limit)),
                       _mm_castpd_ps(_mm_cmplt_pd(high, high_limit)), _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 w = _mm_sub_ps(ones, _mm_sub_ps(position, _mm_cvtepi32_ps(first)));
    const __m128 remaining = _mm_sub_ps(steps, w);
    const __m128i whole =
        _mm_andnot_si128(_mm_castps_si128(ends_in_first), _mm_cvttps_epi32(remaining));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(s.first + i), first);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(s.whole + i), whole);
    _mm_storeu_ps(s.first_weight + i,
                  _mm_or_ps(_mm_and_ps(ends_in_first, steps), _mm_andnot_ps(ends_in_first, w)));
    _mm_storeu_ps(s.last_weight + i,
                  _mm_andnot_ps(ends_in_first, _mm_sub_ps(remaining, _mm_cvtepi32_ps(whole))));
  }
#endif
  for (; i < count; ++i) ShapeOne(at, step, i, s);
}

#if defined(__SSE2__)
// The first `count` of eight lanes kept, for summing up to eight frames with
// one load.
struct LeadingLanes {
  int16_t lanes[9][8];
};

constexpr LeadingLanes MakeLeadingLanes() {
  LeadingLanes t{};
  for (int n = 0; n <= 8; ++n)
    for (int i = 0; i < n; ++i) t.lanes[n][i] = 1;
  return t;
}

alignas(16) constexpr LeadingLanes kLeadingLanes = MakeLeadingLanes();

// SumRun of at most eight frames, all eight of which lie in the slot.
inline int32_t SumFewFrames(const uint16_t* stored, int32_t count) {
  const __m128i offset = _mm_set1_epi16(static_cast<int16_t>(kSampleOffset));
  const __m128i v = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(stored)), offset);
  const __m128i keep = _mm_load_si128(reinterpret_cast<const __m128i*>(kLeadingLanes.lanes[count]));
  __m128i lanes = _mm_madd_epi16(v, keep);
  lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(1, 0, 3, 2)));
  lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(lanes);
}
#else
inline int32_t SumFewFrames(const uint16_t* stored, int32_t count) {
  return SumRun(stored, static_cast<uint32_t>(count));
}
#endif

// What a span reads: the frame it starts in, the one it ends in and the sum
// of those between.
struct SpanReads {
  int32_t first_value[kSpanPass];
  int32_t last_value[kSpanPass];
  int32_t whole_sum[kSpanPass];
};

// The reads of every span whose frames lie before the loop's end one after
// another. Any other span is listed in others (returning how many) to go the
// whole way of AverageSpanIn; its reads are left 0.
uint32_t Reads(const WaveSlot& slot, const SpanShapes& s, uint32_t count, SpanReads& r,
               uint32_t* others) {
  const int32_t loop_end = static_cast<int32_t>(slot.loop_end);
  uint32_t other_count = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t first = s.first[i], whole = s.whole[i];
    const int32_t last = first + whole + 1;
    if (last >= loop_end) {
      others[other_count++] = i;
      r.first_value[i] = r.last_value[i] = r.whole_sum[i] = 0;
      continue;
    }
    const uint16_t* stored = slot.samples + first;
    r.first_value[i] = SpanValue(slot, static_cast<uint32_t>(first));
    r.last_value[i] = SpanValue(slot, static_cast<uint32_t>(last));
    // Eight frames after the first are inside the loop: one load sums them.
    r.whole_sum[i] = whole <= 8 && first + 8 < loop_end
                         ? SumFewFrames(stored + 1, whole)
                         : SumRun(stored + 1, static_cast<uint32_t>(whole));
  }
  return other_count;
}

inline int32_t ResultOne(const SpanShapes& s, const SpanReads& r, const SpanDivisor& divisor,
                         uint32_t i) {
  int32_t sum = static_cast<int32_t>(r.first_value[i] * static_cast<double>(s.first_weight[i]));
  sum += r.whole_sum[i];
  sum = static_cast<int32_t>(sum + r.last_value[i] * static_cast<double>(s.last_weight[i]));
  return SpanResult(sum, divisor);
}

// The weighted sums and SpanResult of them, two at a time: the same
// products, truncations, margins and quotients lane by lane. Clamping before
// the truncation gives what clamping after it does.
void Results(const SpanShapes& s, const SpanReads& r, const SpanDivisor& divisor, int32_t* values,
             uint32_t count) {
  uint32_t i = 0;
#if defined(__SSE2__)
  const __m128d inverse = _mm_set1_pd(divisor.inverse);
  const __m128d step = _mm_set1_pd(static_cast<double>(divisor.step));
  const __m128d magnitude_bits = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  const __m128d margin_factor = _mm_set1_pd(0x1p-44);
  const __m128d high = _mm_set1_pd(32767.0), low = _mm_set1_pd(-32767.0);
  auto pair = [&i](const int32_t* p) {
    return _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i)));
  };
  auto weights = [&i](const float* p) {
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i))));
  };
  for (; i + 2 <= count; i += 2) {
    const __m128i first = _mm_cvttpd_epi32(_mm_mul_pd(pair(r.first_value), weights(s.first_weight)));
    const __m128i partial =
        _mm_add_epi32(first, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r.whole_sum + i)));
    const __m128d sum = _mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_add_pd(
        _mm_cvtepi32_pd(partial), _mm_mul_pd(pair(r.last_value), weights(s.last_weight)))));
    __m128d x = _mm_mul_pd(sum, inverse);
    if (!divisor.exact_inverse) {
      const __m128d magnitude = _mm_and_pd(x, magnitude_bits);
      const __m128d margin = _mm_mul_pd(magnitude, margin_factor);
      const __m128i below = _mm_cvttpd_epi32(_mm_sub_pd(magnitude, margin));
      const __m128i above = _mm_cvttpd_epi32(_mm_add_pd(magnitude, margin));
      if ((_mm_movemask_epi8(_mm_cmpeq_epi32(below, above)) & 0xFF) != 0xFF) x = _mm_div_pd(sum, step);
    }
    x = _mm_min_pd(_mm_max_pd(x, low), high);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(values + i), _mm_cvttpd_epi32(x));
  }
#endif
  for (; i < count; ++i) values[i] = ResultOne(s, r, divisor, i);
}

}  // namespace

void AverageSpans(const WaveSlot& slot, const SpanDivisor& divisor, const float* at,
                  int32_t* values, uint32_t count) {
  SpanShapes shapes;
  SpanReads reads;
  uint32_t others[kSpanPass];
  for (uint32_t start = 0; start < count; start += kSpanPass) {
    const uint32_t n = std::min(count - start, kSpanPass);
    Shapes(at + start, divisor.step, n, shapes);
    const uint32_t other_count = Reads(slot, shapes, n, reads, others);
    Results(shapes, reads, divisor, values + start, n);
    for (uint32_t k = 0; k < other_count; ++k) {
      const uint32_t i = others[k];
      values[start + i] = AverageSpanIn(slot, at[start + i], divisor);
    }
  }
}
