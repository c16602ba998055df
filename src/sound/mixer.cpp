// The stereo mix: fixed weights per side for the four voices, and an echo
// whose two delay lines cross over, each side's result returning on the other
// side 4095 frames later. The stretches are mixed with the whole-number gains
// of mix_forms.h, eight lanes at a time, which equal SaturatingAdd with the
// single-precision gains (SoundMixerTest.MixWeightsAgreeWithSaturatingAddForEveryValue,
// RunsMixEveryValueAtEveryGain).
#include "sound/mixer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sound/chip_mix.h"
#include "sound/mix_forms.h"
#include "sound/vector_path.h"
#include "sound/voices.h"

namespace chiptape {

namespace {

using namespace mix_forms;

}  // namespace

void SaturatingAdd(int16_t& accumulator, int16_t source, float gain) {
  int32_t t = static_cast<int32_t>(source * static_cast<double>(gain));
  t += accumulator;
  if (t > kMixLimit) t = kMixLimit;
  if (t < -kMixLimit) t = -kMixLimit;
  accumulator = static_cast<int16_t>(t);
}

namespace {

static_assert(kNear == 0.2f && kFar == 0.5f && kCentre == 0.25f && kEcho == 0.45f);

// How many frames in a row read no echo entry written among them: frame i
// reads entry read + i and writes entry write + i, so the first clash is
// (write - read) frames on (4095 in normal running).
uint32_t IndependentFrames(uint32_t read, uint32_t write) {
  const uint32_t lag = (write - read) % kEchoLength;
  return lag == 0 ? kEchoLength : lag;
}

#if defined(__SSE2__)
// The gains eight frames at a time, on 16-bit lanes. Each truncates toward
// zero, so it is taken on the magnitude (as unsigned: -32768 has one) and
// the sign put back.
struct Lanes {
  static __m128i Sign(__m128i s) { return _mm_srai_epi16(s, 15); }
  static __m128i Magnitude(__m128i s, __m128i sign) {
    return _mm_sub_epi16(_mm_xor_si128(s, sign), sign);
  }
  static __m128i Fifth(__m128i m) {
    return _mm_srli_epi16(_mm_mulhi_epu16(m, _mm_set1_epi16(static_cast<int16_t>(kFifthMultiplier))),
                          kFifthShift);
  }
  static __m128i Near(__m128i s) {
    const __m128i sign = Sign(s);
    return Magnitude(Fifth(Magnitude(s, sign)), sign);
  }
  static __m128i Far(__m128i s) { return _mm_srai_epi16(_mm_add_epi16(s, _mm_srli_epi16(s, 15)), 1); }
  static __m128i Centre(__m128i s) {
    return _mm_srai_epi16(_mm_add_epi16(s, _mm_srli_epi16(Sign(s), 14)), 2);
  }
  // (9m - 1) / 20 for a magnitude m > 0, as 9 (m / 20) plus what the
  // remainder b adds: 9b / 20 (never whole for b in 1..19), or -1 for b = 0.
  static __m128i Echo(__m128i s) {
    const __m128i sign = Sign(s);
    const __m128i m = Magnitude(s, sign);
    const __m128i twentieths = _mm_srli_epi16(Fifth(m), 2);
    const __m128i b = _mm_sub_epi16(m, _mm_mullo_epi16(twentieths, _mm_set1_epi16(20)));
    __m128i q = _mm_add_epi16(
        _mm_mullo_epi16(twentieths, _mm_set1_epi16(9)),
        _mm_mulhi_epu16(_mm_mullo_epi16(b, _mm_set1_epi16(9)), _mm_set1_epi16(kTwentiethMultiplier)));
    const __m128i zero = _mm_setzero_si128();
    q = _mm_add_epi16(q, _mm_andnot_si128(_mm_cmpeq_epi16(m, zero), _mm_cmpeq_epi16(b, zero)));
    return Magnitude(q, sign);
  }
  // The saturating add stops at -32768; the mix stops at -32767.
  static __m128i Add(__m128i accumulator, __m128i t) {
    return _mm_max_epi16(_mm_adds_epi16(accumulator, t), _mm_set1_epi16(-kMixLimit));
  }
  static __m128i Load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
};

// One voice's eight frames added into both sides by its pan. The first voice
// is added to zero, which no gain's result can clamp.
template <VoicePan kPan>
inline void AddEight(const int16_t* values, uint32_t i, __m128i& l, __m128i& r) {
  if constexpr (kPan == VoicePan::kChip) return;  // in the chips' sides, added after
  if (values == nullptr) return;
  const __m128i p = Lanes::Load(values + i);
  if constexpr (kPan == VoicePan::kLeft) {
    l = Lanes::Add(l, Lanes::Near(p));
    r = Lanes::Add(r, Lanes::Far(p));
  } else if constexpr (kPan == VoicePan::kRight) {
    l = Lanes::Add(l, Lanes::Far(p));
    r = Lanes::Add(r, Lanes::Near(p));
  } else {
    const __m128i c = Lanes::Centre(p);
    l = Lanes::Add(l, c);
    r = Lanes::Add(r, c);
  }
}

template <size_t... I>
inline void AddVoicesEight(const MixStretch& s, uint32_t i, __m128i& l, __m128i& r, std::index_sequence<I...>) {
  (AddEight<kVoiceRows[I].pan>(s.voices[kVoiceRows[I].index], i, l, r), ...);
}

// Frames i to i + 7 of the stretch.
inline void MixEight(const MixStretch& s, uint32_t i, StereoFrame* out) {
  __m128i l = _mm_setzero_si128(), r = _mm_setzero_si128();
  AddVoicesEight(s, i, l, r, std::make_index_sequence<kConsoleVoiceCount>{});
  if (s.chips_left != nullptr) {
    l = Lanes::Add(l, Lanes::Load(s.chips_left + i));
    r = Lanes::Add(r, Lanes::Load(s.chips_right + i));
  }
  l = Lanes::Add(l, Lanes::Echo(Lanes::Load(s.echo_left_in + i)));
  r = Lanes::Add(r, Lanes::Echo(Lanes::Load(s.echo_right_in + i)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi16(l, r));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), _mm_unpackhi_epi16(l, r));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(s.echo_left_out + i), r);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(s.echo_right_out + i), l);
}
#endif

// One voice's frame i added into both sides by its pan.
template <VoicePan kPan>
inline void AddOne(const int16_t* values, uint32_t i, int32_t& l, int32_t& r) {
  if constexpr (kPan == VoicePan::kChip) return;  // in the chips' sides, added after
  if (values == nullptr) return;
  const int32_t v = values[i];
  if constexpr (kPan == VoicePan::kLeft) {
    l = Clamped(l + Near(v));
    r = Clamped(r + Far(v));
  } else if constexpr (kPan == VoicePan::kRight) {
    l = Clamped(l + Far(v));
    r = Clamped(r + Near(v));
  } else {
    const int32_t c = Centre(v);
    l = Clamped(l + c);
    r = Clamped(r + c);
  }
}

template <size_t... I>
inline void AddVoicesOne(const MixStretch& s, uint32_t i, int32_t& l, int32_t& r, std::index_sequence<I...>) {
  (AddOne<kVoiceRows[I].pan>(s.voices[kVoiceRows[I].index], i, l, r), ...);
}

// Frame i of the stretch. Every add clamps, so the order of the adds (the
// voice table's) is part of the result; a silent voice's adds of 0 change
// nothing and are left out.
inline void MixOne(const MixStretch& s, uint32_t i, StereoFrame* out) {
  int32_t l = 0, r = 0;
  AddVoicesOne(s, i, l, r, std::make_index_sequence<kConsoleVoiceCount>{});
  if (s.chips_left != nullptr) {
    l = Clamped(l + s.chips_left[i]);
    r = Clamped(r + s.chips_right[i]);
  }
  l = Clamped(l + Echo(s.echo_left_in[i]));
  r = Clamped(r + Echo(s.echo_right_in[i]));
  out[i] = StereoFrame{static_cast<int16_t>(l), static_cast<int16_t>(r)};
  // Each side's finished value feeds the other side's echo.
  s.echo_left_out[i] = static_cast<int16_t>(r);
  s.echo_right_out[i] = static_cast<int16_t>(l);
}

// A stretch's frames, in groups of eight as independent lanes. A group reads
// all its echo entries before writing its own, which is what the frame-by-
// frame order gives, since no frame reads an entry the stretch writes.
void Mix(VectorPath path, const MixStretch& s, StereoFrame* out) {
  uint32_t i = path == VectorPath::kAvx2 ? mixer_avx2::MixStretch(s, out) : 0;
#if defined(__SSE2__)
  for (; i + 8 <= s.count; i += 8) MixEight(s, i, out);
#endif
  for (; i < s.count; ++i) MixOne(s, i, out);
}

const int16_t* Skip(const int16_t* values, uint32_t count) {
  return values == nullptr ? nullptr : values + count;
}

// count frames of the voices in s, with the chips' sides (or none), stretch
// by stretch of the echo line.
void MixStretches(SoundState& sound, MixStretch s, uint32_t count, const int16_t* chips_left,
                  const int16_t* chips_right, StereoFrame* out) {
  s.chips_left = chips_left;
  s.chips_right = chips_right;
  EchoLineData& echo = sound.echo;
  while (count > 0) {
    // The echo entries of a stretch lie in one piece of each line.
    const uint32_t read = echo.echo_read_index, write = echo.echo_write_index;
    s.count = std::min({count, IndependentFrames(read, write), kEchoLength - read, kEchoLength - write});
    // Without the echo the line still runs, but what comes back is silence.
    static constexpr int16_t kNoEcho[kEchoLength] = {};
    s.echo_left_in = sound.no_echo ? kNoEcho : echo.left + read;
    s.echo_right_in = sound.no_echo ? kNoEcho : echo.right + read;
    s.echo_left_out = echo.left + write;
    s.echo_right_out = echo.right + write;
    Mix(sound.vector_path, s, out);
    echo.echo_read_index = (read + s.count) % kEchoLength;
    echo.echo_write_index = (write + s.count) % kEchoLength;
    for (const int16_t*& v : s.voices) v = Skip(v, s.count);
    s.chips_left = Skip(s.chips_left, s.count);
    s.chips_right = Skip(s.chips_right, s.count);
    out += s.count;
    count -= s.count;
  }
}

}  // namespace

void MixFrame(SoundState& sound, int16_t& left, int16_t& right) {
  int16_t values[kVoiceCount];
  const int16_t* heard[kVoiceCount];
  for (const VoiceRow& row : kVoiceRows) {
    heard[row.index] = VoiceFrames(sound, static_cast<Voice>(row.index), &values[row.index], 1)
                           ? &values[row.index]
                           : nullptr;
  }
  StereoFrame frame;
  MixValues(sound, 1, heard, &frame);
  left = frame.left;
  right = frame.right;
}

void MixValues(SoundState& sound, uint32_t count, const int16_t* const (&voices)[kVoiceCount], StereoFrame* out) {
  MixStretch s{};
  auto heard = [&](int v) { return (sound.muted & (1u << v)) != 0 ? nullptr : voices[v]; };
  for (int v = 0; v < kConsoleVoiceCount; ++v) s.voices[v] = heard(v);
  // The chips' voices, weighed by their chips' loudness, come in as one
  // left and one right addend (none at all while no chip voice is heard).
  const int16_t* chips[kVoiceCount] = {};
  bool chips_heard = false;
  for (int v = kConsoleVoiceCount; v < kVoiceCount; ++v) chips_heard = (chips[v] = heard(v)) != nullptr || chips_heard;
  if (!chips_heard) return MixStretches(sound, s, count, nullptr, nullptr, out);
  while (count > 0) {
    const uint32_t piece = std::min(count, kChipSidesFrames);
    int16_t left[kChipSidesFrames], right[kChipSidesFrames];
    MixChipSides(chips, piece, left, right);
    MixStretches(sound, s, piece, left, right, out);
    for (const int16_t*& v : s.voices) v = Skip(v, piece);
    for (const int16_t*& v : chips) v = Skip(v, piece);
    out += piece;
    count -= piece;
  }
}

}  // namespace chiptape
