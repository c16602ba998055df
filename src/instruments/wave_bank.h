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

// The all-zero sound every slot holds until its first sample is written,
// with the spare value SlotSamples keeps.
inline constexpr uint16_t kSilentSound[kMaxWaveFrames + 1] = {};

// A slot's stored sound, kMaxWaveFrames values in offset form. It reads as an
// array (samples[i], samples + i) and is written only through WriteSamples,
// which gives the sound a revision new to its set: what is worked out from a
// sound (the resampler's running sums) is kept with the revision it came from,
// so no change of the sound can slip past it. Copies copy the sound.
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

 private:
  friend void WriteSamples(InstrumentSet& set, int32_t slot, uint32_t first, const uint16_t* stored,
                           uint32_t count);
  struct Release {
    void operator()(uint16_t* values) const;
  };
  // kMaxWaveFrames values and one spare past the end, always 0, so the
  // renderer's wide loads may take the last sample together with the one
  // after it. Taken by the first write, all 0, in pages the system gives
  // zeroed, so a set costs only the pages its sounds fill (and none for a
  // slot never written, which reads kSilentSound).
  std::unique_ptr<uint16_t[], Release> values_;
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
// The same value reduced to 16 bits, as the averaged read takes it (a stored
// 65535 counts as -32768).
inline int32_t SpanValue(const WaveSlot& slot, uint32_t index) {
  return static_cast<int16_t>(SampleValue(slot, index));
}

}  // namespace chiptape
