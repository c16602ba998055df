// A wave slot: one mono sample with its start and loop points and its
// frequency modifier, as the voices play it.
#pragma once

#include <cstdint>
#include <memory>

namespace chiptape {

// The most slots a set holds. A configuration that does not say how many it
// uses (the form every set had before sets grew) addresses the first
// kClassicWaveSlots, with its wave numbers and mapping values taken as then.
constexpr int kWaveSlots = 32;
constexpr int kClassicWaveSlots = 8;
constexpr uint32_t kMaxWaveFrames = 32768;
// A stored sample is the signed value plus this (offset form).
constexpr int32_t kSampleOffset = 32767;

struct InstrumentSet;

// The values past a sound's last frame that the renderer's reads may take,
// all 0: the spare one a read of the last frame takes together with the one
// after it, and the rest of a window of 16 or 17 values that the wide loads
// take from a frame inside the loop on (at most 15 past the last frame).
constexpr uint32_t kSoundTail = 16;

// The all-zero sound every slot holds until its first sample is written,
// with its tail.
inline constexpr uint16_t kSilentSound[kMaxWaveFrames + kSoundTail] = {};

// A slot's stored sound, in offset form. It reads as an array (samples[i],
// samples + i) over the frames it holds and its tail, and is written only
// through WriteSamples and NewSound, which give the sound a revision new to
// its set: what is worked out from a sound (the resampler's running sums) is
// kept with the revision it came from, so no change of the sound can slip
// past it. Copies copy the sound.
class SlotSamples {
 public:
  SlotSamples() = default;
  SlotSamples(const SlotSamples& other) { *this = other; }
  SlotSamples& operator=(const SlotSamples& other);
  SlotSamples(SlotSamples&&) noexcept = default;
  SlotSamples& operator=(SlotSamples&&) noexcept = default;

  operator const uint16_t*() const { return values_ != nullptr ? values_.get() : kSilentSound; }
  // Names the sound within its set: the same revision, in this slot or
  // another, is the same sound. 0 is the all-zero sound a set starts with.
  uint64_t revision() const { return revision_; }
  // The frames the sound holds: samples[0, held() + kSoundTail) may be read.
  // kMaxWaveFrames for a sound never written or written by WriteSamples; a
  // sound from NewSound (a file's) holds its own frames only.
  uint32_t held() const { return held_; }

 private:
  friend void WriteSamples(InstrumentSet& set, int32_t slot, uint32_t first, const uint16_t* stored,
                           uint32_t count);
  friend uint16_t* NewSound(InstrumentSet& set, int32_t slot, uint32_t frames);
  // held_ values and the tail, all 0 past what was written; null for the
  // silent sound, which costs a slot nothing.
  std::unique_ptr<uint16_t[]> values_;
  uint32_t held_ = kMaxWaveFrames;
  uint64_t revision_ = 0;
};

struct WaveSlot {
  uint32_t frames = 0;
  uint32_t sample_start = 0;
  uint32_t loop_start = 0;
  uint32_t loop_end = 0;
  float freq_modifier = 0.0f;
  SlotSamples samples;
};

// A stored sample's signed value, -32767..32768 (the nearest-sample reading).
inline int32_t SampleValue(const WaveSlot& slot, uint32_t index) {
  return static_cast<int32_t>(slot.samples[index]) - kSampleOffset;
}
// A stored sample's signed value reduced to 16 bits, as the averaged read
// takes it (a stored 65535 counts as -32768).
inline int32_t StoredSpanValue(uint16_t stored) {
  return static_cast<int16_t>(static_cast<int32_t>(stored) - kSampleOffset);
}
// StoredSpanValue of the slot's sample at index.
inline int32_t SpanValue(const WaveSlot& slot, uint32_t index) { return StoredSpanValue(slot.samples[index]); }

}  // namespace chiptape
