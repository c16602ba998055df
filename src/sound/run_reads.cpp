// The baseline forms of a run's reads and scaling (SSE2 where the compiler
// targets it), handing over to the AVX2 forms while those are chosen.
#include "sound/run_reads.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sound/vector_path.h"

void NearestValues(const WaveSlot& slot, const float* at, int32_t* values, uint32_t count) {
  if (UsingAvx2()) return run_reads_avx2::NearestValues(slot, at, values, count);
  for (uint32_t i = 0; i < count; ++i) values[i] = NearestValue(slot, at[i]);
}

void AveragedValues(const WaveSlot& slot, const SpanSums& sums, const SpanDivisor& divisor,
                    const float* at, int32_t* values, uint32_t count) {
  if (UsingAvx2()) return run_reads_avx2::AveragedValues(slot, sums, divisor, at, values, count);
  for (uint32_t i = 0; i < count; ++i) values[i] = SummedSpan(slot, sums, at[i], divisor);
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

void ScaleValues(const int32_t* values, uint8_t volume, int16_t* out, uint32_t count) {
  if (UsingAvx2()) return run_reads_avx2::ScaleValues(values, volume, out, count);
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

void NarrowValues(const int32_t* values, int16_t* out, uint32_t count) {
  if (UsingAvx2()) return run_reads_avx2::NarrowValues(values, out, count);
  for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>(values[i]);
}
