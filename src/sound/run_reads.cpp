// The baseline forms of a run's reads and scaling (SSE2 where the compiler
// targets it; run_reads.h says which rule each equals and which tests prove
// it), handing over to the AVX2 forms while those are chosen.
#include "sound/run_reads.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sound/vector_path.h"

namespace chiptape {

void NearestValues(VectorPath path, const WaveSlot& slot, const float* at, int32_t* values, uint32_t count) {
  if (path == VectorPath::kAvx2) return run_reads_avx2::NearestValues(slot, at, values, count);
  for (uint32_t i = 0; i < count; ++i) values[i] = NearestValue(slot, at[i]);
}

namespace {

// The averaged reads of a run go in passes: the spans' shapes four at a time,
// then what each span reads, then the weighted sums and quotients two at a
// time, each pass free of dependencies from one span to the next.
constexpr uint32_t kSpanPass = 64;

struct SpanPass {
  int32_t first[kSpanPass];  // the frame the span starts in
  int32_t last[kSpanPass];   // the one it ends in, counted on as if the sound went on
  float first_weight[kSpanPass];
  float last_weight[kSpanPass];
  int32_t first_value[kSpanPass];
  int32_t whole_sum[kSpanPass];
  int32_t last_value[kSpanPass];
};

void ShapeOne(const float* at, float step, uint32_t i, SpanPass& s) {
  const SpanShape shape = ShapeOf(at[i], step);
  s.first[i] = static_cast<int32_t>(shape.first);
  s.last[i] = static_cast<int32_t>(shape.first + 1 + shape.whole);
  s.first_weight[i] = shape.first_weight;
  s.last_weight[i] = shape.last_weight;
}

// ShapeOf four positions at a time: the same operations lane by lane, the
// choices made with masks. The span ends in its first frame when the sum,
// rounded to double precision, lies below the next whole frame.
void Shapes(const float* at, float step, uint32_t count, SpanPass& s) {
  uint32_t i = 0;
#if defined(__SSE2__)
  const __m128 steps = _mm_set1_ps(step);
  const __m128d steps_d = _mm_set1_pd(static_cast<double>(step));
  const __m128 ones = _mm_set1_ps(1.0f);
  const __m128d ones_d = _mm_set1_pd(1.0);
  const __m128i one = _mm_set1_epi32(1);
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
    _mm_storeu_si128(reinterpret_cast<__m128i*>(s.last + i), _mm_add_epi32(_mm_add_epi32(first, whole), one));
    _mm_storeu_ps(s.first_weight + i,
                  _mm_or_ps(_mm_and_ps(ends_in_first, steps), _mm_andnot_ps(ends_in_first, w)));
    _mm_storeu_ps(s.last_weight + i,
                  _mm_andnot_ps(ends_in_first, _mm_sub_ps(remaining, _mm_cvtepi32_ps(whole))));
  }
#endif
  for (; i < count; ++i) ShapeOne(at, step, i, s);
}

// What the spans that lie before the loop's end read, from the running sums.
// Any other span is worked out the whole way of SummedSpan into values and
// listed in others (returning how many); its reads are left 0.
uint32_t Reads(const WaveSlot& slot, const SpanSums& sums, const SpanDivisor& divisor,
               const float* at, SpanPass& s, uint32_t count, int32_t* values, uint32_t* others) {
  const int32_t loop_end = static_cast<int32_t>(slot.loop_end);
  const SpanEntry* e = sums.entries.data();
  uint32_t other_count = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t first = s.first[i], last = s.last[i];
    if (last >= loop_end) {
      values[i] = SummedSpan(slot, sums, at[i], divisor);
      others[other_count++] = i;
      s.first_value[i] = s.whole_sum[i] = s.last_value[i] = 0;
      continue;
    }
    s.first_value[i] = e[first].value;
    s.whole_sum[i] = e[last].before - e[first].before - e[first].value;
    s.last_value[i] = e[last].value;
  }
  return other_count;
}

inline int32_t ResultOne(const SpanPass& s, const SpanDivisor& divisor, uint32_t i) {
  int32_t sum = static_cast<int32_t>(s.first_value[i] * static_cast<double>(s.first_weight[i]));
  sum += s.whole_sum[i];
  sum = static_cast<int32_t>(sum + s.last_value[i] * static_cast<double>(s.last_weight[i]));
  return SpanQuotient(sum, divisor);
}

// ResultOne two at a time: the same products, truncations and nudged
// quotient lane by lane (a truncation to 32 bits and back stands for
// rounding toward zero). Clamping before the truncation gives what clamping
// after it does.
void Results(const SpanPass& s, const SpanDivisor& divisor, int32_t* values, uint32_t count) {
  uint32_t i = 0;
#if defined(__SSE2__)
  const __m128d inverse = _mm_set1_pd(divisor.inverse);
  const __m128d sign_bit = _mm_set1_pd(-0.0), nudge = _mm_set1_pd(kQuotientNudge);
  const __m128d high = _mm_set1_pd(32767.0), low = _mm_set1_pd(-32767.0);
  for (; i + 2 <= count; i += 2) {
    auto pair = [i](const int32_t* p) {
      return _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i)));
    };
    auto weights = [i](const float* p) {
      return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i))));
    };
    const __m128i first = _mm_cvttpd_epi32(_mm_mul_pd(pair(s.first_value), weights(s.first_weight)));
    const __m128i partial =
        _mm_add_epi32(first, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s.whole_sum + i)));
    const __m128d sum = _mm_cvtepi32_pd(_mm_cvttpd_epi32(
        _mm_add_pd(_mm_cvtepi32_pd(partial), _mm_mul_pd(pair(s.last_value), weights(s.last_weight)))));
    __m128d x = _mm_mul_pd(sum, inverse);
    x = _mm_add_pd(x, _mm_or_pd(_mm_and_pd(x, sign_bit), nudge));
    x = _mm_min_pd(_mm_max_pd(x, low), high);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(values + i), _mm_cvttpd_epi32(x));
  }
#endif
  for (; i < count; ++i) values[i] = ResultOne(s, divisor, i);
}

}  // namespace

uint32_t AveragedValues(VectorPath path, const WaveSlot& slot, const SpanSums& sums, const SpanDivisor& divisor,
                        const float* at, int32_t* values, uint32_t count) {
  if (path == VectorPath::kAvx2) return run_reads_avx2::AveragedValues(slot, sums, divisor, at, values, count);
  SpanPass pass;
  int32_t others_values[kSpanPass];
  uint32_t others[kSpanPass];
  uint32_t alone = 0;
  for (uint32_t start = 0; start < count; start += kSpanPass) {
    const uint32_t n = std::min(count - start, kSpanPass);
    Shapes(at + start, divisor.step, n, pass);
    const uint32_t other_count = Reads(slot, sums, divisor, at + start, pass, n, others_values, others);
    Results(pass, divisor, values + start, n);
    for (uint32_t k = 0; k < other_count; ++k) values[start + others[k]] = others_values[others[k]];
    alone += other_count;
  }
  return alone;
}

namespace {

// Which values v lose one in (v / 15) x 15 in double precision: bit |v| of the
// table (the rounding is the same for both signs). At every other volume
// (v / 15) x volume truncates to the whole-number quotient v x volume / 15.
struct FullVolumeShortfall {
  uint32_t words[32768 / 32 + 1];
};

constexpr FullVolumeShortfall MakeFullVolumeShortfall() {
  FullVolumeShortfall table{};
  for (int32_t v = 0; v <= 32768; ++v)
    if (static_cast<int32_t>(v / 15.0 * 15) != v) table.words[v >> 5] |= uint32_t{1} << (v & 31);
  return table;
}

constexpr FullVolumeShortfall kFullVolumeShortfall = MakeFullVolumeShortfall();

// ScaledByVolume without the division: the quotient for volumes below 15,
// and for 15 the value less what the table says it loses.
int16_t Scaled(int32_t value, uint8_t volume) {
  // Register writes keep volume within 0-15; a record set by hand may not.
  if (volume > 15) return ScaledByVolume(value, volume);
  if (volume == 15) {
    // Without branches: the samples' signs are as good as random.
    const int32_t sign = value >> 31;  // 0 or -1
    const uint32_t magnitude = static_cast<uint32_t>((value ^ sign) - sign);
    const int32_t short_by =
        static_cast<int32_t>((kFullVolumeShortfall.words[magnitude >> 5] >> (magnitude & 31)) & 1);
    return static_cast<int16_t>(value - ((short_by ^ sign) - sign));
  }
  return static_cast<int16_t>(value * volume / 15);
}

}  // namespace

void ScaleValues(VectorPath path, const int32_t* values, uint8_t volume, int16_t* out, uint32_t count) {
  if (path == VectorPath::kAvx2) return run_reads_avx2::ScaleValues(values, volume, out, count);
  uint32_t i = 0;
#if defined(__SSE2__)
  // The double-precision quotient and product themselves, four values at a
  // time (at the hardware's pace of division that beats the table of Scaled),
  // keeping the low 16 bits of each result.
  const __m128d fifteen = _mm_set1_pd(15.0);
  const __m128d v = _mm_set1_pd(static_cast<double>(volume));
  for (; i + 4 <= count; i += 4) {
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i));
    const __m128d low = _mm_cvtepi32_pd(in);
    const __m128d high = _mm_cvtepi32_pd(_mm_shuffle_epi32(in, _MM_SHUFFLE(3, 2, 3, 2)));
    const __m128i a = _mm_cvttpd_epi32(_mm_mul_pd(_mm_div_pd(low, fifteen), v));
    const __m128i b = _mm_cvttpd_epi32(_mm_mul_pd(_mm_div_pd(high, fifteen), v));
    // Sign-extending the low halves first keeps the packing from saturating.
    const __m128i r = _mm_srai_epi32(_mm_slli_epi32(_mm_unpacklo_epi64(a, b), 16), 16);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(r, r));
  }
#endif
  for (; i < count; ++i) out[i] = Scaled(values[i], volume);
}

void NarrowValues(VectorPath path, const int32_t* values, int16_t* out, uint32_t count) {
  if (path == VectorPath::kAvx2) return run_reads_avx2::NarrowValues(values, out, count);
  for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>(values[i]);
}

void StretchPositions(VectorPath path, float here, float increment, int32_t frames, float* at) {
  if (path == VectorPath::kAvx2) return run_reads_avx2::StretchPositions(here, increment, frames, at);
  // A signed count converts to single precision in one instruction, which
  // lets the loop be vectorized.
  for (int32_t k = 0; k < frames; ++k) at[k] = here + static_cast<float>(k) * increment;
}

}  // namespace chiptape
