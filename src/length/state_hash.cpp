// The hash is a multiply-fold construction over 48-byte stripes: three
// chains each fold a 64x64-bit product of two input words (mixed with fixed
// odd constants) into their running value, so that the chains run in
// parallel and every byte's place counts.
#include "length/state_hash.h"

#include <cstring>

namespace chiptape {

namespace {

constexpr uint64_t kK0 = 0xa0761d6478bd642full;
constexpr uint64_t kK1 = 0xe7037ed1a0b428dbull;
constexpr uint64_t kK2 = 0x8ebc6af09c88c6e3ull;
constexpr uint64_t kK3 = 0x589965cc75374cc3ull;

// The 128-bit product of a and b, its halves folded together.
inline uint64_t Fold(uint64_t a, uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

inline uint64_t Word(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

}  // namespace

void Hasher128::Mix(const uint8_t* s) {
  lanes_[0] = Fold(Word(s) ^ kK1, Word(s + 8) ^ lanes_[0]);
  lanes_[1] = Fold(Word(s + 16) ^ kK2, Word(s + 24) ^ lanes_[1]);
  lanes_[2] = Fold(Word(s + 32) ^ kK3, Word(s + 40) ^ lanes_[2]);
}

void Hasher128::Add(const void* data, size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  total_ += size;
  if (pending_size_ > 0) {
    const size_t take = size < kStripe - pending_size_ ? size : kStripe - pending_size_;
    std::memcpy(pending_ + pending_size_, bytes, take);
    pending_size_ += take;
    bytes += take;
    size -= take;
    if (pending_size_ < kStripe) return;
    Mix(pending_);
    pending_size_ = 0;
  }
  for (; size >= kStripe; bytes += kStripe, size -= kStripe) Mix(bytes);
  std::memcpy(pending_, bytes, size);
  pending_size_ = size;
}

Hash128 Hasher128::Finish() const {
  Hasher128 h = *this;
  if (h.pending_size_ > 0) {
    std::memset(h.pending_ + h.pending_size_, 0, kStripe - h.pending_size_);
    h.Mix(h.pending_);
  }
  const uint64_t a = Fold(h.lanes_[0] ^ kK0, h.lanes_[1] ^ kK1 ^ h.total_);
  const uint64_t b = Fold(h.lanes_[1] ^ kK2, h.lanes_[2] ^ kK3);
  const uint64_t c = Fold(h.lanes_[2] ^ kK1, h.lanes_[0] ^ kK2 ^ (h.total_ << 32));
  return Hash128{Fold(a ^ kK3, b ^ kK0), Fold(b ^ kK1, c ^ kK2) ^ a};
}

Hash128 HashBytes(const void* data, size_t size) {
  Hasher128 h;
  h.Add(data, size);
  return h.Finish();
}

}  // namespace chiptape
