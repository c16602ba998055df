// Working out a slot's running sums, and publishing them to every thread
// that reads the set.
#include "instruments/slot_sums.h"

namespace chiptape {

// Fills the entries of sums it has just made, before anything can read them.
struct SumsBuilder {
  static void Build(const WaveSlot& slot, SpanSums& sums) {
    const uint32_t loop_end = slot.loop_end;
    // Each entry is written once, never zeroed first.
    sums.entries.entries_ = std::make_unique_for_overwrite<SpanEntry[]>(loop_end + 1);
    sums.entries.size_ = loop_end + 1;
    SpanEntry* entries = sums.entries.entries_.get();
    const uint16_t* stored = slot.samples;
    int32_t running = 0;
    for (uint32_t i = 0; i < loop_end; ++i) {
      const int32_t value = StoredSpanValue(stored[i]);
      entries[i] = SpanEntry{value, running};
      running += value;
    }
    entries[loop_end] = SpanEntry{0, running};
  }
};

std::unique_ptr<const SpanSums> BuildSums(const WaveSlot& slot) {
  auto sums = std::make_unique<SpanSums>();
  sums->revision = slot.samples.revision();
  sums->loop_end = slot.loop_end;
  SumsBuilder::Build(slot, *sums);
  return sums;
}

SumsCell& SumsCell::operator=(const SumsCell& other) {
  if (this != &other) delete sums_.exchange(nullptr, std::memory_order_acq_rel);
  return *this;
}

SumsCell::SumsCell(SumsCell&& other) noexcept
    : sums_(other.sums_.exchange(nullptr, std::memory_order_acq_rel)) {}

SumsCell& SumsCell::operator=(SumsCell&& other) noexcept {
  if (this != &other) delete sums_.exchange(other.sums_.exchange(nullptr, std::memory_order_acq_rel));
  return *this;
}

SumsCell::~SumsCell() { delete sums_.load(std::memory_order_acquire); }

const SpanSums& SumsCell::Publish(const WaveSlot& slot, const SpanSums* kept) const {
  std::unique_ptr<const SpanSums> built = BuildSums(slot);
  if (kept == nullptr) {
    // The first sums this cell holds: the first thread to publish gives its
    // own to all, and a later one frees the sums it worked out in vain.
    if (sums_.compare_exchange_strong(kept, built.get(), std::memory_order_acq_rel, std::memory_order_acquire)) {
      return *built.release();
    }
    if (SumsFit(*kept, slot)) return *kept;
  }
  // Sums from before a change of the slot: only the thread that made the
  // change reads the slot now, so they can go at once.
  delete sums_.exchange(built.get(), std::memory_order_acq_rel);
  return *built.release();
}

}  // namespace chiptape
