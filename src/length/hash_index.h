// A compact map from 64-bit keys to 32-bit values (open addressing), for the
// length search's tables of play calls: 12 bytes a slot, at most 3/4 full.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace chiptape {

class HashIndex {
 public:
  // The value key holds; none when key is not there.
  std::optional<uint32_t> Find(uint64_t key) const;
  // Sets key's value, adding the key when it is new.
  void Set(uint64_t key, uint32_t value);
  // Adds key with value unless it is there already; returns the value held.
  uint32_t Insert(uint64_t key, uint32_t value);

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;  // a value never stored
  size_t Slot(uint64_t key) const;
  void MakeRoom();

  std::vector<uint64_t> keys_;
  std::vector<uint32_t> values_;  // kEmpty: a free slot
  size_t count_ = 0;
};

}  // namespace chiptape
