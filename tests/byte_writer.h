// Little-endian byte strings, the pieces the tests' file writers build their
// files from (wav_builder.h for WAV, tune_writer.h for NSF and NSFe).
#pragma once

#include <cstdint>
#include <vector>

namespace bytew {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace bytew
