// The stereo mix: fixed weights per side for the four voices, and an echo
// whose two delay lines cross over, each side's result returning on the other
// side 4095 frames later.
#include "sound/mixer.h"

#include <algorithm>
#include <cstring>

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
  for (uint32_t i = 0; i < count; ++i) {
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
