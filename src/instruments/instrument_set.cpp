// The instrument set's rules: new revisions for written sounds, the running
// sums kept in step with the slots, and which slots a voice can play.
#include "instruments/instrument_set.h"

#include <sys/mman.h>

#include <cmath>
#include <cstring>
#include <new>

namespace chiptape {

namespace {

constexpr size_t kStoredBytes = (kMaxWaveFrames + 1) * sizeof(uint16_t);

// A sound's values, all 0, in pages the system gives zeroed and maps only
// once they are written (or read): a slot costs the pages its sound fills.
uint16_t* ZeroedValues() {
  void* pages = mmap(nullptr, kStoredBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) throw std::bad_alloc();
  return static_cast<uint16_t*>(pages);
}

}  // namespace

void SlotSamples::Release::operator()(uint16_t* values) const { munmap(values, kStoredBytes); }

SlotSamples& SlotSamples::operator=(const SlotSamples& other) {
  if (this == &other) return *this;
  revision_ = other.revision_;
  if (other.values_ == nullptr) {
    values_.reset();
    return *this;
  }
  if (values_ == nullptr) values_.reset(ZeroedValues());
  std::memcpy(values_.get(), other.values_.get(), kStoredBytes);
  return *this;
}

void WriteSample(InstrumentSet& set, int32_t slot, uint32_t index, uint16_t stored) {
  WriteSamples(set, slot, index, &stored, 1);
}

void WriteSamples(InstrumentSet& set, int32_t slot, uint32_t first, const uint16_t* stored, uint32_t count) {
  SlotSamples& samples = set.slots[slot].samples;
  if (samples.values_ == nullptr) samples.values_.reset(ZeroedValues());
  std::memcpy(samples.values_.get() + first, stored, count * sizeof(uint16_t));
  samples.revision_ = ++set.last_revision;
}

const SpanSums& SumsOf(const InstrumentSet& set, int32_t slot) {
  const WaveSlot& s = set.slots[slot];
  SpanSums& sums = set.sums[slot];
  if (!SumsFit(sums, s)) BuildSums(s, sums);
  return sums;
}

void PrepareSums(const InstrumentSet& set) {
  for (int32_t slot = 0; slot < kWaveSlots; ++slot) {
    if (IsSlotPlayable(set, slot)) SumsOf(set, slot);
  }
}

SlotFault FindSlotFault(const InstrumentSet& set, int32_t slot) {
  if (slot < 0 || slot >= kWaveSlots) return SlotFault::kNotASlot;
  const WaveSlot& s = set.slots[slot];
  if (s.frames == 0) return SlotFault::kNoSound;
  if (s.frames > kMaxWaveFrames) return SlotFault::kTooLong;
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
    case SlotFault::kTooLong: return "it holds more frames than a slot can";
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
