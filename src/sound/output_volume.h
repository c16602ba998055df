// The player's output volume: a share of full scale set in steps, applied
// only where the device takes the ring's frames, so that the mix, the ring
// and every file the renderer writes are the same at any volume.
#pragma once

#include <cstdint>

namespace chiptape {

// The volume in per cent, in steps of kVolumeStep from 0 to kFullVolume.
constexpr uint8_t kFullVolume = 100;
constexpr uint8_t kVolumeStep = 10;

// The volume steps volume steps (of either sign) on, within 0 to kFullVolume.
constexpr uint8_t SteppedVolume(uint8_t volume, int steps) {
  const int stepped = volume + steps * kVolumeStep;
  return static_cast<uint8_t>(stepped < 0 ? 0 : stepped > kFullVolume ? kFullVolume : stepped);
}

// The gain of a volume in 1/65536: (volume / 100) cubed, nearest, so that
// each step sounds about as large as the next (half the volume is about
// -18 dB); full volume is 65536.
constexpr uint32_t VolumeGain(uint8_t volume) {
  const uint64_t v = volume > kFullVolume ? kFullVolume : volume;
  return static_cast<uint32_t>((v * v * v * 65536 + 500000) / 1000000);
}

// A sample at gain: sample x gain / 65536, rounded to nearest (halves up).
constexpr int16_t ScaledSample(int16_t sample, uint32_t gain) {
  return static_cast<int16_t>((static_cast<int64_t>(sample) * gain + 32768) >> 16);
}

// Scales samples device samples (unsigned 16-bit, little-endian: the signed
// value with its top bit flipped) in place at gain.
void ScaleDeviceSamples(uint8_t* bytes, uint32_t samples, uint32_t gain);

}  // namespace chiptape
