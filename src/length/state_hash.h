// A 128-bit hash of byte strings, for telling machine states and streams of
// register writes apart while keeping only the hashes. Two different inputs
// share a hash with a chance of about 2^-128, so an equal hash is taken as
// an equal input.
#pragma once

#include <cstddef>
#include <cstdint>

namespace chiptape {

struct Hash128 {
  uint64_t low = 0;
  uint64_t high = 0;
  bool operator==(const Hash128&) const = default;
};

// Hashes bytes given in pieces: the hash depends on the bytes and their
// order, not on where the pieces are cut.
class Hasher128 {
 public:
  void Add(const void* data, size_t size);
  Hash128 Finish() const;

 private:
  static constexpr size_t kStripe = 48;
  void Mix(const uint8_t* stripe);

  uint64_t lanes_[3] = {0xa0761d6478bd642full, 0xe7037ed1a0b428dbull, 0x8ebc6af09c88c6e3ull};
  uint8_t pending_[kStripe] = {};
  size_t pending_size_ = 0;
  uint64_t total_ = 0;
};

// The hash of one run of bytes.
Hash128 HashBytes(const void* data, size_t size);

}  // namespace chiptape
