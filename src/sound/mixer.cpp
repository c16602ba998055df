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

void MixFrame(int16_t& left, int16_t& right) {
  int16_t pulse1 = Pulse1Next();
  int16_t pulse2 = Pulse2Next();
  int16_t noise = NoiseNext();
  int16_t triangle = TriangleNext();
  if (MutedVoices & kVoicePulse1) pulse1 = 0;
  if (MutedVoices & kVoicePulse2) pulse2 = 0;
  if (MutedVoices & kVoiceNoise) noise = 0;
  if (MutedVoices & kVoiceTriangle) triangle = 0;

  // Every add clamps, so the order of the adds is part of the result.
  int16_t l = 0, r = 0;
  SaturatingAdd(l, pulse1, kGainNear);
  SaturatingAdd(r, pulse1, kGainFar);
  SaturatingAdd(l, pulse2, kGainFar);
  SaturatingAdd(r, pulse2, kGainNear);
  SaturatingAdd(l, noise, kGainCentre);
  SaturatingAdd(r, noise, kGainCentre);
  SaturatingAdd(l, triangle, kGainCentre);
  SaturatingAdd(r, triangle, kGainCentre);
  SaturatingAdd(l, EchoLine.left[EchoLine.echo_read_index], kGainEcho);
  SaturatingAdd(r, EchoLine.right[EchoLine.echo_read_index], kGainEcho);
  EchoLine.echo_read_index = NextEchoIndex(EchoLine.echo_read_index);

  EchoLine.left[EchoLine.echo_write_index] = r;
  EchoLine.right[EchoLine.echo_write_index] = l;
  EchoLine.echo_write_index = NextEchoIndex(EchoLine.echo_write_index);
  left = l;
  right = r;
}

void ResetMixer() {
  std::memset(EchoLine.left, 0, sizeof EchoLine.left);
  std::memset(EchoLine.right, 0, sizeof EchoLine.right);
  EchoLine.echo_read_index = 0;
  EchoLine.echo_write_index = kEchoLength - 1;
  MutedVoices = 0;
}
