// The stereo mix: fixed weights per side for the four voices, and an echo
// whose two delay lines cross over, each side's result returning on the other
// side 4095 frames later.
#include "sound/mixer.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sound/voices.h"

EchoLineData EchoLine = {{}, {}, 0, kEchoLength - 1};

namespace {

uint8_t MutedVoices;

constexpr float kGainNear = 0.2f;
constexpr float kGainFar = 0.5f;
constexpr float kGainCentre = 0.25f;
constexpr float kGainEcho = 0.45f;

}  // namespace

void SetMutedVoices(uint8_t mask) { MutedVoices = mask; }

void SaturatingAdd(int16_t& accumulator, int16_t source, float gain) {
  int32_t t = static_cast<int32_t>(source * static_cast<double>(gain));
  t += accumulator;
  if (t > 32767) t = 32767;
  if (t < -32767) t = -32767;
  accumulator = static_cast<int16_t>(t);
}

namespace {

// The mix's gains as whole-number arithmetic. Each single-precision gain is
// a whole number over a power of two and its product with a 16-bit source is
// exact in double precision, so the truncated product is a truncating
// division: 0.5f and 0.25f are halving and quartering, and 0.2f lies so
// little above 1/5 that no source's product crosses a whole number. 0.45f
// lies a little below 9/20: a source whose 9/20 is whole falls one short of
// it, which taking its sign off 9 * source before dividing gives, and no
// other source's product crosses a whole number.
inline int32_t Near(int32_t s) { return s / 5; }
inline int32_t Far(int32_t s) { return s / 2; }
inline int32_t Centre(int32_t s) { return s / 4; }
inline int32_t Echo(int32_t s) { return (9 * s - ((s > 0) - (s < 0))) / 20; }
static_assert(kGainNear == 0.2f && kGainFar == 0.5f && kGainCentre == 0.25f && kGainEcho == 0.45f);

inline int32_t Clamped(int32_t t) { return t > 32767 ? 32767 : (t < -32767 ? -32767 : t); }

// The most frames mixed in one go (the size of the local copies of the echo).
constexpr uint32_t kMixRun = 512;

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
// the sign put back; the quotients by 5 and 20 are the usual multiply-high
// forms, exact for every 16-bit magnitude.
struct Lanes {
  static __m128i Sign(__m128i s) { return _mm_srai_epi16(s, 15); }
  static __m128i Magnitude(__m128i s, __m128i sign) {
    return _mm_sub_epi16(_mm_xor_si128(s, sign), sign);
  }
  static __m128i Div5(__m128i m) { return _mm_srli_epi16(_mm_mulhi_epu16(m, _mm_set1_epi16(-13107)), 2); }
  static __m128i Near(__m128i s) {
    const __m128i sign = Sign(s);
    return Magnitude(Div5(Magnitude(s, sign)), sign);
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
    const __m128i twentieths = _mm_srli_epi16(Div5(m), 2);
    const __m128i b = _mm_sub_epi16(m, _mm_mullo_epi16(twentieths, _mm_set1_epi16(20)));
    __m128i q = _mm_add_epi16(_mm_mullo_epi16(twentieths, _mm_set1_epi16(9)),
                              _mm_mulhi_epu16(_mm_mullo_epi16(b, _mm_set1_epi16(9)), _mm_set1_epi16(3277)));
    const __m128i zero = _mm_setzero_si128();
    q = _mm_add_epi16(q, _mm_andnot_si128(_mm_cmpeq_epi16(m, zero), _mm_cmpeq_epi16(b, zero)));
    return Magnitude(q, sign);
  }
  // The saturating add stops at -32768; the mix stops at -32767.
  static __m128i Add(__m128i accumulator, __m128i t) {
    return _mm_max_epi16(_mm_adds_epi16(accumulator, t), _mm_set1_epi16(-32767));
  }
};

// Frames i to i + 7 of MixRun.
inline void MixEight(uint32_t i, const int16_t* pulse1, const int16_t* pulse2, const int16_t* noise,
                     const int16_t* triangle, const int16_t keep[4], int16_t* echo_left,
                     int16_t* echo_right, StereoFrame* out) {
  auto load = [i](const int16_t* p, int16_t k) {
    return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), _mm_set1_epi16(k));
  };
  const __m128i p1 = load(pulse1, keep[0]), p2 = load(pulse2, keep[1]);
  const __m128i n = load(noise, keep[2]), t = load(triangle, keep[3]);
  __m128i l = Lanes::Near(p1);
  __m128i r = Lanes::Far(p1);
  l = Lanes::Add(l, Lanes::Far(p2));
  r = Lanes::Add(r, Lanes::Near(p2));
  const __m128i centre_n = Lanes::Centre(n), centre_t = Lanes::Centre(t);
  l = Lanes::Add(l, centre_n);
  r = Lanes::Add(r, centre_n);
  l = Lanes::Add(l, centre_t);
  r = Lanes::Add(r, centre_t);
  l = Lanes::Add(l, Lanes::Echo(_mm_loadu_si128(reinterpret_cast<const __m128i*>(echo_left + i))));
  r = Lanes::Add(r, Lanes::Echo(_mm_loadu_si128(reinterpret_cast<const __m128i*>(echo_right + i))));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi16(l, r));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), _mm_unpackhi_epi16(l, r));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(echo_left + i), r);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(echo_right + i), l);
}
#endif

// count frames whose echo reads none of them write: the echo entries are
// copied out, the frames mixed as independent lanes the compiler can
// vectorize, and the new entries copied back. Every add clamps, so the order
// of the adds within a frame is part of the result. A muted voice comes in
// with its keep mask 0 (else all ones).
void MixRun(uint32_t count, const int16_t* pulse1, const int16_t* pulse2, const int16_t* noise,
            const int16_t* triangle, const int16_t keep[4], StereoFrame* out) {
  int16_t echo_left[kMixRun], echo_right[kMixRun];
  const uint32_t read = EchoLine.echo_read_index, write = EchoLine.echo_write_index;
  for (uint32_t i = 0; i < count; ++i) {
    echo_left[i] = EchoLine.left[(read + i) % kEchoLength];
    echo_right[i] = EchoLine.right[(read + i) % kEchoLength];
  }
  const int16_t keep1 = keep[0], keep2 = keep[1], keep_noise = keep[2], keep_triangle = keep[3];
  uint32_t i = 0;
#if defined(__SSE2__)
  for (; i + 8 <= count; i += 8)
    MixEight(i, pulse1, pulse2, noise, triangle, keep, echo_left, echo_right, out);
#endif
  for (; i < count; ++i) {
    const int32_t p1 = pulse1[i] & keep1, p2 = pulse2[i] & keep2;
    const int32_t n = noise[i] & keep_noise, t = triangle[i] & keep_triangle;
    int32_t l = Near(p1);
    int32_t r = Far(p1);
    l = Clamped(l + Far(p2));
    r = Clamped(r + Near(p2));
    l = Clamped(l + Centre(n));
    r = Clamped(r + Centre(n));
    l = Clamped(l + Centre(t));
    r = Clamped(r + Centre(t));
    l = Clamped(l + Echo(echo_left[i]));
    r = Clamped(r + Echo(echo_right[i]));
    out[i] = StereoFrame{static_cast<int16_t>(l), static_cast<int16_t>(r)};
    // Each side's finished value feeds the other side's echo.
    echo_left[i] = static_cast<int16_t>(r);
    echo_right[i] = static_cast<int16_t>(l);
  }
  for (uint32_t i = 0; i < count; ++i) {
    EchoLine.left[(write + i) % kEchoLength] = echo_left[i];
    EchoLine.right[(write + i) % kEchoLength] = echo_right[i];
  }
  EchoLine.echo_read_index = (read + count) % kEchoLength;
  EchoLine.echo_write_index = (write + count) % kEchoLength;
}

void KeepMasks(int16_t keep[4]) {
  const uint8_t bits[4] = {kVoicePulse1, kVoicePulse2, kVoiceNoise, kVoiceTriangle};
  for (int i = 0; i < 4; ++i) keep[i] = (MutedVoices & bits[i]) ? 0 : -1;
}

}  // namespace

void MixFrame(int16_t& left, int16_t& right) {
  const int16_t pulse1 = Pulse1Next();
  const int16_t pulse2 = Pulse2Next();
  const int16_t noise = NoiseNext();
  const int16_t triangle = TriangleNext();
  StereoFrame frame;
  MixValues(1, &pulse1, &pulse2, &noise, &triangle, &frame);
  left = frame.left;
  right = frame.right;
}

void MixValues(uint32_t count, const int16_t* pulse1, const int16_t* pulse2, const int16_t* noise,
               const int16_t* triangle, StereoFrame* out) {
  int16_t keep[4];
  KeepMasks(keep);
  while (count > 0) {
    uint32_t run = std::min({count, kMixRun,
                             IndependentFrames(EchoLine.echo_read_index, EchoLine.echo_write_index)});
    MixRun(run, pulse1, pulse2, noise, triangle, keep, out);
    pulse1 += run;
    pulse2 += run;
    noise += run;
    triangle += run;
    out += run;
    count -= run;
  }
}

void ResetMixer() {
  std::memset(EchoLine.left, 0, sizeof EchoLine.left);
  std::memset(EchoLine.right, 0, sizeof EchoLine.right);
  EchoLine.echo_read_index = 0;
  EchoLine.echo_write_index = kEchoLength - 1;
  MutedVoices = 0;
}
