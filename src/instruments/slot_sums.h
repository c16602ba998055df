// The running sums of a slot's values, from which the averaged read takes a
// span's sum in constant time (sound/span_sums.h). They are worked out from
// the slot's sound the first time a read needs them, kept with the revision
// of the sound and the loop end they came from, and shared from then on by
// every thread that reads the set.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "instruments/wave_bank.h"

namespace chiptape {

struct SpanEntry {
  int32_t value;   // the frame's value as the averaged read takes it (SpanValue)
  int32_t before;  // the sum of the values of the frames before it
};

// The entries of one slot's sums, each written once by BuildSums.
class SpanEntries {
 public:
  const SpanEntry* data() const { return entries_.get(); }
  size_t size() const { return size_; }
  const SpanEntry& operator[](size_t i) const { return entries_[i]; }

 private:
  friend struct SumsBuilder;
  std::unique_ptr<SpanEntry[]> entries_;
  size_t size_ = 0;
};

// A slot's running sums over frames 0 to loop_end - 1, and one entry more
// whose `before` is the sum of them all. Every such sum is within 2^30.
struct SpanSums {
  uint64_t revision = 0;  // of the sound they come from
  uint32_t loop_end = 0;
  SpanEntries entries;  // loop_end + 1 of them
};

// Whether sums were worked out from slot as it is now.
inline bool SumsFit(const SpanSums& sums, const WaveSlot& slot) {
  return sums.revision == slot.samples.revision() && sums.loop_end == slot.loop_end;
}

// Works the sums of slot out anew (loop_end at most the frames its sound
// holds).
std::unique_ptr<const SpanSums> BuildSums(const WaveSlot& slot);

// Where a set keeps one slot's sums: none until a read first asks for them.
// Threads that ask at once for sums not yet there each work them out, and
// the first to publish its own gives them to all (the others free theirs):
// no lock, and nothing waits. A copy holds none and works its own out when
// asked, as they come from the slot alone.
class SumsCell {
 public:
  SumsCell() = default;
  SumsCell(const SumsCell&) {}
  SumsCell& operator=(const SumsCell& other);
  SumsCell(SumsCell&& other) noexcept;
  SumsCell& operator=(SumsCell&& other) noexcept;
  ~SumsCell();

  // The sums of slot as it is now (loop_end at most the frames its sound
  // holds). Any number of threads may ask at once while none changes slot.
  // Sums kept from before a change of slot (SumsFit) are worked out again
  // and the old ones freed, so after a change only the thread that made it
  // may ask, until it has.
  const SpanSums& Of(const WaveSlot& slot) const {
    const SpanSums* kept = sums_.load(std::memory_order_acquire);
    return kept != nullptr && SumsFit(*kept, slot) ? *kept : Publish(slot, kept);
  }

 private:
  const SpanSums& Publish(const WaveSlot& slot, const SpanSums* kept) const;
  mutable std::atomic<const SpanSums*> sums_{nullptr};
};

}  // namespace chiptape
