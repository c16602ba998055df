// The stereo mix: fixed weights per side for the four voices, and an echo
// whose two delay lines cross over, each side's result returning on the other
// side 4095 frames later.
#include "sound/mixer.h"

#include <cstring>

#include "sound/voices.h"

EchoLineData EchoLine = {{}, {}, 0, kEchoLength - 1};

namespace {

uint8_t MutedVoices;

constexpr float kGainNear = 0.2f;
constexpr float kGainFar = 0.5f;
constexpr float kGainCentre = 0.25f;
constexpr float kGainEcho = 0.45f;

uint32_t NextEchoIndex(uint32_t index) { return (index + 1) % kEchoLength; }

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

// SaturatingAdd with the mix's own gains: each single-precision gain is a
// whole number over a power of two, and the product with a 16-bit source is
// exact in double precision, so the truncated product is the whole-number
// quotient below (which truncates toward zero too).
template <int64_t kNumerator, int kShift>
void AddWeighted(int16_t& accumulator, int16_t source) {
  int32_t t = static_cast<int32_t>(source * kNumerator / (int64_t{1} << kShift));
  t += accumulator;
  if (t > 32767) t = 32767;
  if (t < -32767) t = -32767;
  accumulator = static_cast<int16_t>(t);
}

constexpr int64_t kNearNumerator = 13421773;  // 0.2f = 13421773 / 2^26
constexpr int kNearShift = 26;
constexpr int64_t kEchoNumerator = 7549747;  // 0.45f = 7549747 / 2^24
constexpr int kEchoShift = 24;
static_assert(static_cast<double>(kGainNear) == static_cast<double>(kNearNumerator) / (1 << kNearShift));
static_assert(static_cast<double>(kGainEcho) == static_cast<double>(kEchoNumerator) / (1 << kEchoShift));
static_assert(kGainFar == 0.5f && kGainCentre == 0.25f);

// Echo indices, kept in locals while a run of frames is mixed.
struct EchoCursor {
  uint32_t read;
  uint32_t write;
};

// Every add clamps, so the order of the adds is part of the result. A muted
// voice comes in with its keep mask 0 (else all ones).
inline StereoFrame MixOne(int16_t pulse1, int16_t pulse2, int16_t noise, int16_t triangle,
                          const int16_t keep[4], EchoCursor& echo) {
  pulse1 &= keep[0];
  pulse2 &= keep[1];
  noise &= keep[2];
  triangle &= keep[3];
  int16_t l = 0, r = 0;
  AddWeighted<kNearNumerator, kNearShift>(l, pulse1);
  AddWeighted<1, 1>(r, pulse1);
  AddWeighted<1, 1>(l, pulse2);
  AddWeighted<kNearNumerator, kNearShift>(r, pulse2);
  AddWeighted<1, 2>(l, noise);
  AddWeighted<1, 2>(r, noise);
  AddWeighted<1, 2>(l, triangle);
  AddWeighted<1, 2>(r, triangle);
  AddWeighted<kEchoNumerator, kEchoShift>(l, EchoLine.left[echo.read]);
  AddWeighted<kEchoNumerator, kEchoShift>(r, EchoLine.right[echo.read]);
  echo.read = NextEchoIndex(echo.read);
  // Each side's finished value feeds the other side's echo.
  EchoLine.left[echo.write] = r;
  EchoLine.right[echo.write] = l;
  echo.write = NextEchoIndex(echo.write);
  return StereoFrame{l, r};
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
  EchoCursor echo{EchoLine.echo_read_index, EchoLine.echo_write_index};
  for (uint32_t i = 0; i < count; ++i)
    out[i] = MixOne(pulse1[i], pulse2[i], noise[i], triangle[i], keep, echo);
  EchoLine.echo_read_index = echo.read;
  EchoLine.echo_write_index = echo.write;
}

void ResetMixer() {
  std::memset(EchoLine.left, 0, sizeof EchoLine.left);
  std::memset(EchoLine.right, 0, sizeof EchoLine.right);
  EchoLine.echo_read_index = 0;
  EchoLine.echo_write_index = kEchoLength - 1;
  MutedVoices = 0;
}
