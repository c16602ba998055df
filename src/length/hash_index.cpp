// Linear probing over a power-of-two table.
#include "length/hash_index.h"

namespace chiptape {

namespace {

// Slot keeps only the low bits, so the shifts fold the high bits into them. Each step can be
// undone, so different keys stay different.
uint64_t Spread(uint64_t key) {
  key ^= key >> 33;
  key *= 0xff51afd7ed558ccdull;
  key ^= key >> 33;
  return key;
}

}  // namespace

// Needs a table that is not empty and has a free slot, or the probe would not end; MakeRoom sees
// to both. With 1024 slots, a probe at 1023 goes on to 0.
size_t HashIndex::Slot(uint64_t key) const {
  const size_t mask = keys_.size() - 1;
  size_t i = Spread(key) & mask;
  while (values_[i] != kEmpty && keys_[i] != key) i = (i + 1) & mask;
  return i;
}

void HashIndex::MakeRoom() {
  // At 1024 slots the 768th key still fits (3072 <= 3072); the next doubles the table.
  if ((count_ + 1) * 4 <= keys_.size() * 3) return;
  std::vector<uint64_t> old_keys;
  std::vector<uint32_t> old_values;
  old_keys.swap(keys_);
  old_values.swap(values_);
  const size_t size = old_keys.empty() ? 1024 : old_keys.size() * 2;
  keys_.assign(size, 0);
  values_.assign(size, kEmpty);
  for (size_t i = 0; i < old_keys.size(); ++i) {
    if (old_values[i] == kEmpty) continue;
    const size_t slot = Slot(old_keys[i]);
    keys_[slot] = old_keys[i];
    values_[slot] = old_values[i];
  }
}

std::optional<uint32_t> HashIndex::Find(uint64_t key) const {
  if (keys_.empty()) return std::nullopt;
  const size_t slot = Slot(key);
  if (values_[slot] == kEmpty) return std::nullopt;
  return values_[slot];
}

void HashIndex::Set(uint64_t key, uint32_t value) {
  // Must come before Slot, since growing moves the keys.
  MakeRoom();
  const size_t slot = Slot(key);
  if (values_[slot] == kEmpty) ++count_;
  keys_[slot] = key;
  values_[slot] = value;
}

uint32_t HashIndex::Insert(uint64_t key, uint32_t value) {
  MakeRoom();
  const size_t slot = Slot(key);
  if (values_[slot] != kEmpty) return values_[slot];
  ++count_;
  keys_[slot] = key;
  values_[slot] = value;
  return value;
}

}  // namespace chiptape
