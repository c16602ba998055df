// AVX2 form of a stretch of the mix (mix_forms.h says which rule it equals
// and which tests prove it): the baseline's 16-bit lane arithmetic on sixteen
// frames at a time.
#include <utility>

#include "sound/mix_forms.h"
#include "sound/vector_path.h"

#if CHIPTAPE_HAS_AVX2_FORMS

#include <immintrin.h>

namespace chiptape {

namespace {

using namespace mix_forms;

CHIPTAPE_AVX2 inline __m256i Sign(__m256i s) { return _mm256_srai_epi16(s, 15); }

CHIPTAPE_AVX2 inline __m256i Magnitude(__m256i s, __m256i sign) {
  return _mm256_sub_epi16(_mm256_xor_si256(s, sign), sign);
}

CHIPTAPE_AVX2 inline __m256i Fifth(__m256i m) {
  return _mm256_srli_epi16(
      _mm256_mulhi_epu16(m, _mm256_set1_epi16(static_cast<int16_t>(kFifthMultiplier))), kFifthShift);
}

CHIPTAPE_AVX2 inline __m256i NearLanes(__m256i s) {
  const __m256i sign = Sign(s);
  return Magnitude(Fifth(Magnitude(s, sign)), sign);
}

CHIPTAPE_AVX2 inline __m256i FarLanes(__m256i s) {
  return _mm256_srai_epi16(_mm256_add_epi16(s, _mm256_srli_epi16(s, 15)), 1);
}

CHIPTAPE_AVX2 inline __m256i CentreLanes(__m256i s) {
  return _mm256_srai_epi16(_mm256_add_epi16(s, _mm256_srli_epi16(Sign(s), 14)), 2);
}

// (9m - 1) / 20 for a magnitude m > 0, as 9 (m / 20) plus what the remainder
// b adds: 9b / 20 (never whole for b in 1..19), or -1 for b = 0.
CHIPTAPE_AVX2 inline __m256i EchoLanes(__m256i s) {
  const __m256i sign = Sign(s);
  const __m256i m = Magnitude(s, sign);
  const __m256i twentieths = _mm256_srli_epi16(Fifth(m), 2);
  const __m256i b = _mm256_sub_epi16(m, _mm256_mullo_epi16(twentieths, _mm256_set1_epi16(20)));
  __m256i q = _mm256_add_epi16(
      _mm256_mullo_epi16(twentieths, _mm256_set1_epi16(9)),
      _mm256_mulhi_epu16(_mm256_mullo_epi16(b, _mm256_set1_epi16(9)),
                         _mm256_set1_epi16(kTwentiethMultiplier)));
  const __m256i zero = _mm256_setzero_si256();
  q = _mm256_add_epi16(q, _mm256_andnot_si256(_mm256_cmpeq_epi16(m, zero), _mm256_cmpeq_epi16(b, zero)));
  return Magnitude(q, sign);
}

// The saturating add stops at -32768; the mix stops at -32767.
CHIPTAPE_AVX2 inline __m256i Add(__m256i accumulator, __m256i t) {
  return _mm256_max_epi16(_mm256_adds_epi16(accumulator, t), _mm256_set1_epi16(-kMixLimit));
}

CHIPTAPE_AVX2 inline __m256i Load(const int16_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

CHIPTAPE_AVX2 inline void Store(int16_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// One voice's sixteen frames added into both sides by its pan. The first
// voice is added to zero, which no gain's result can clamp.
template <VoicePan kPan>
CHIPTAPE_AVX2 inline void AddVoice(const int16_t* values, uint32_t i, __m256i& l, __m256i& r) {
  if constexpr (kPan == VoicePan::kChip) return;  // in the chips' sides, added after
  if (values == nullptr) return;
  const __m256i p = Load(values + i);
  if constexpr (kPan == VoicePan::kLeft) {
    l = Add(l, NearLanes(p));
    r = Add(r, FarLanes(p));
  } else if constexpr (kPan == VoicePan::kRight) {
    l = Add(l, FarLanes(p));
    r = Add(r, NearLanes(p));
  } else {
    const __m256i c = CentreLanes(p);
    l = Add(l, c);
    r = Add(r, c);
  }
}

template <size_t... I>
CHIPTAPE_AVX2 inline void AddVoices(const mix_forms::MixStretch& s, uint32_t i, __m256i& l, __m256i& r,
                                    std::index_sequence<I...>) {
  (AddVoice<kVoiceRows[I].pan>(s.voices[kVoiceRows[I].index], i, l, r), ...);
}

}  // namespace

namespace mixer_avx2 {

CHIPTAPE_AVX2 uint32_t MixStretch(const mix_forms::MixStretch& s, StereoFrame* out) {
  uint32_t i = 0;
  for (; i + 16 <= s.count; i += 16) {
    __m256i l = _mm256_setzero_si256(), r = _mm256_setzero_si256();
    AddVoices(s, i, l, r, std::make_index_sequence<kConsoleVoiceCount>{});
    if (s.chips_left != nullptr) {
      l = Add(l, Load(s.chips_left + i));
      r = Add(r, Load(s.chips_right + i));
    }
    l = Add(l, EchoLanes(Load(s.echo_left_in + i)));
    r = Add(r, EchoLanes(Load(s.echo_right_in + i)));
    // Interleaved within each 128-bit half: frames 0-3 and 8-11, then 4-7
    // and 12-15.
    const __m256i low = _mm256_unpacklo_epi16(l, r), high = _mm256_unpackhi_epi16(l, r);
    Store(reinterpret_cast<int16_t*>(out + i), _mm256_permute2x128_si256(low, high, 0x20));
    Store(reinterpret_cast<int16_t*>(out + i + 8), _mm256_permute2x128_si256(low, high, 0x31));
    Store(s.echo_left_out + i, r);
    Store(s.echo_right_out + i, l);
  }
  return i;
}

}  // namespace mixer_avx2

}  // namespace chiptape

#else

namespace chiptape {
namespace mixer_avx2 {
uint32_t MixStretch(const mix_forms::MixStretch&, StereoFrame*) { return 0; }
}  // namespace mixer_avx2
}  // namespace chiptape

#endif
