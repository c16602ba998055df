// Builds WAV files in memory for the instrument bank's tests: RIFF chunks,
// format records and sample data, each piece on its own so a test can lay
// them out wrongly on purpose; and a table of such files by name for the
// configuration loader to fetch.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "byte_writer.h"

namespace wav {

using bytew::Bytes;
using bytew::Put16;
using bytew::Put32;
using bytew::operator+;

// Byte by byte: g++ 12 warns falsely about a range insert into an empty vector.
inline void PutId(Bytes& b, const char* id) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
}

// A chunk with its size field (declared_size when given) and the pad byte
// that follows an odd-sized body.
inline Bytes Chunk(const char* id, const Bytes& body, int64_t declared_size = -1) {
  Bytes b;
  PutId(b, id);
  Put32(b, declared_size >= 0 ? static_cast<uint32_t>(declared_size)
                              : static_cast<uint32_t>(body.size()));
  b = b + body;
  if (body.size() % 2 == 1) b.push_back(0);
  return b;
}

// The 16-byte format record, plus any extra bytes a longer record carries.
inline Bytes Format(uint16_t channels, uint16_t bits, uint16_t tag = 1, uint32_t rate = 44100,
                    const Bytes& extra = {}) {
  Bytes b;
  Put16(b, tag);
  Put16(b, channels);
  Put32(b, rate);
  Put32(b, rate * channels * (bits / 8));
  Put16(b, static_cast<uint16_t>(channels * (bits / 8)));
  Put16(b, bits);
  return b + extra;
}

// The tail of an extensible record (tag 0xFFFE): cbSize 22, valid bits,
// channel mask, then the sub-format GUID whose first two bytes are its tag.
inline Bytes ExtensibleTail(uint16_t valid_bits, uint16_t sub_format) {
  Bytes b;
  Put16(b, 22);
  Put16(b, valid_bits);
  Put32(b, 0);
  Put16(b, sub_format);
  const Bytes guid_rest = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  return b + guid_rest;
}

inline Bytes Riff(const Bytes& chunks) {
  Bytes b;
  PutId(b, "RIFF");
  Put32(b, static_cast<uint32_t>(chunks.size() + 4));
  PutId(b, "WAVE");
  return b + chunks;
}

inline Bytes Samples16(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) Put16(b, static_cast<uint32_t>(v));
  return b;
}
// Little-endian samples of width bytes each (24- or 32-bit values).
inline Bytes SamplesWide(int width, std::initializer_list<int64_t> values) {
  Bytes b;
  for (int64_t v : values) {
    for (int i = 0; i < width; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
  }
  return b;
}

// The plain layout: "fmt " then "data".
inline Bytes Simple(uint16_t channels, uint16_t bits, const Bytes& data) {
  return Riff(Chunk("fmt ", Format(channels, bits)) + Chunk("data", data));
}

// WAV files the configuration loader can fetch by name, and the names it
// asked for, in order.
inline std::map<std::string, Bytes> files;
inline std::vector<std::string> fetched;

// A WaveFileFetcher over files: "No such file or directory" for a name it
// does not hold.
inline bool FetchFromTable(const std::string& path, Bytes& bytes, std::string& error) {
  fetched.push_back(path);
  auto it = files.find(path);
  if (it == files.end()) {
    error = "No such file or directory";
    return false;
  }
  bytes = it->second;
  return true;
}

}  // namespace wav
