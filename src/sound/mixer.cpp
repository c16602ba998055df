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

// Every add clamps, so the order of the adds is part of the result.
void MixOne(int16_t pulse1, int16_t pulse2, int16_t noise, int16_t triangle, uint8_t muted,
            StereoFrame& out) {
  if (muted & kVoicePulse1) pulse1 = 0;
  if (muted & kVoicePulse2) pulse2 = 0;
  if (muted & kVoiceNoise) noise = 0;
  if (muted & kVoiceTriangle) triangle = 0;
  int16_t l = 0, r = 0;
  AddWeighted<kNearNumerator, kNearShift>(l, pulse1);
  AddWeighted<1, 1>(r, pulse1);
  AddWeighted<1, 1>(l, pulse2);
  AddWeighted<kNearNumerator, kNearShift>(r, pulse2);
  AddWeighted<1, 2>(l, noise);
  AddWeighted<1, 2>(r, noise);
  AddWeighted<1, 2>(l, triangle);
  AddWeighted<1, 2>(r, triangle);
  AddWeighted<kEchoNumerator, kEchoShift>(l, EchoLine.left[EchoLine.echo_read_index]);
  AddWeighted<kEchoNumerator, kEchoShift>(r, EchoLine.right[EchoLine.echo_read_index]);
  EchoLine.echo_read_index = NextEchoIndex(EchoLine.echo_read_index);
  // Each side's finished value feeds the other side's echo.
  EchoLine.left[EchoLine.echo_write_index] = r;
  EchoLine.right[EchoLine.echo_write_index] = l;
  EchoLine.echo_write_index = NextEchoIndex(EchoLine.echo_write_index);
  out = StereoFrame{l, r};
}

}  // namespace

void MixFrame(int16_t& left, int16_t& right) {
  const int16_t pulse1 = Pulse1Next();
  const int16_t pulse2 = Pulse2Next();
  const int16_t noise = NoiseNext();
  const int16_t triangle = TriangleNext();
  StereoFrame frame;
  MixOne(pulse1, pulse2, noise, triangle, MutedVoices, frame);
  left = frame.left;
  right = frame.right;
}

void MixValues(uint32_t count, const int16_t* pulse1, const int16_t* pulse2, const int16_t* noise,
               const int16_t* triangle, StereoFrame* out) {
  const uint8_t muted = MutedVoices;
  for (uint32_t i = 0; i < count; ++i) MixOne(pulse1[i], pulse2[i], noise[i], triangle[i], muted, out[i]);
}

void ResetMixer() {
  std::memset(EchoLine.left, 0, sizeof EchoLine.left);
  std::memset(EchoLine.right, 0, sizeof EchoLine.right);
  EchoLine.echo_read_index = 0;
  EchoLine.echo_write_index = kEchoLength - 1;
  MutedVoices = 0;
}
