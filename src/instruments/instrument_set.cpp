// The instrument set's rules: the room and new revisions for written sounds,
// the running sums kept in step with the slots, and which slots a voice can
// play.
#include "instruments/instrument_set.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace chiptape {

namespace {

// Room for `frames` values and the tail, whose values are all 0; the frames
// are left for the caller to fill.
std::unique_ptr<uint16_t[]> RoomFor(uint32_t frames) {
  std::unique_ptr<uint16_t[]> values = std::make_unique_for_overwrite<uint16_t[]>(frames + kSoundTail);
  std::memset(values.get() + frames, 0, kSoundTail * sizeof(uint16_t));
  return values;
}

}  // namespace

SlotSamples& SlotSamples::operator=(const SlotSamples& other) {
  if (this == &other) return *this;
  revision_ = other.revision_;
  held_ = other.held_;
  if (other.values_ == nullptr) {
    values_.reset();
    return *this;
  }
  values_ = std::make_unique_for_overwrite<uint16_t[]>(held_ + kSoundTail);
  std::memcpy(values_.get(), other.values_.get(), (held_ + kSoundTail) * sizeof(uint16_t));
  return *this;
}

void WriteSample(InstrumentSet& set, int32_t slot, uint32_t index, uint16_t stored) {
  WriteSamples(set, slot, index, &stored, 1);
}

void WriteSamples(InstrumentSet& set, int32_t slot, uint32_t first, const uint16_t* stored, uint32_t count) {
  SlotSamples& samples = set.slots[slot].samples;
  if (samples.values_ == nullptr || samples.held_ < kMaxWaveFrames) {
    // Written by hand, a sound may be written anywhere: it takes the whole
    // room, keeping what a file gave it.
    const uint32_t kept = samples.values_ == nullptr ? 0 : samples.held_;
    std::unique_ptr<uint16_t[]> whole = RoomFor(kMaxWaveFrames);
    if (kept != 0) std::memcpy(whole.get(), samples.values_.get(), kept * sizeof(uint16_t));
    std::memset(whole.get() + kept, 0, (kMaxWaveFrames - kept) * sizeof(uint16_t));
    samples.values_ = std::move(whole);
    samples.held_ = kMaxWaveFrames;
  }
  std::memcpy(samples.values_.get() + first, stored, count * sizeof(uint16_t));
  samples.revision_ = ++set.last_revision;
}

uint16_t* NewSound(InstrumentSet& set, int32_t slot, uint32_t frames) {
  SlotSamples& samples = set.slots[slot].samples;
  samples.values_ = RoomFor(frames);
  samples.held_ = frames;
  samples.revision_ = ++set.last_revision;
  return samples.values_.get();
}

const SpanSums& SumsOf(const InstrumentSet& set, int32_t slot) { return set.sums[slot].Of(set.slots[slot]); }

void PrepareSums(const InstrumentSet& set) {
  for (int32_t slot = 0; slot < kWaveSlots; ++slot) {
    if (IsSlotPlayable(set, slot)) SumsOf(set, slot);
  }
}

SlotFault FindSlotFault(const InstrumentSet& set, int32_t slot) {
  if (slot < 0 || slot >= kWaveSlots) return SlotFault::kNotASlot;
  const WaveSlot& s = set.slots[slot];
  if (s.frames == 0) return SlotFault::kNoSound;
  if (s.frames > s.samples.held()) return SlotFault::kTooLong;
  if (s.loop_end > s.frames) return SlotFault::kLoopPastTheEnd;
  if (s.loop_start >= s.loop_end) return SlotFault::kEmptyLoop;
  if (!std::isfinite(s.freq_modifier) || !(s.freq_modifier > 0.0f)) return SlotFault::kBadFreqModifier;
  return SlotFault::kNone;
}

bool IsSlotPlayable(const InstrumentSet& set, int32_t slot) { return FindSlotFault(set, slot) == SlotFault::kNone; }

const char* SlotFaultText(SlotFault fault) {
  switch (fault) {
    case SlotFault::kNone: return "playable";
    case SlotFault::kNotASlot: return "not a slot 0-7";
    case SlotFault::kNoSound: return "it holds no sound";
    case SlotFault::kTooLong: return "it has more frames than its sound holds";
    case SlotFault::kLoopPastTheEnd: return "its loop ends past its last frame";
    case SlotFault::kEmptyLoop: return "its loop is empty (loop_start is not before loop_end)";
    case SlotFault::kBadFreqModifier: return "its freq_modifier is not a positive number";
  }
  return "";
}

const InstrumentSet& EmptyInstrumentSet() {
  // No slot of it can be played, so its sums are never worked out: it stays
  // as made, and any thread may share it.
  static const InstrumentSet* const kEmpty = new InstrumentSet();
  return *kEmpty;
}

}  // namespace chiptape
