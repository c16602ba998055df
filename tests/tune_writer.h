// Writes NSF, NSF2 and NSFe files in memory for the tests and the fixture
// tool, straight from the formats' layouts and independent of the reader:
// each piece on its own, so a test can lay a file out wrongly on purpose.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "byte_writer.h"

namespace tunew {

using bytew::Bytes;
using bytew::Put16;
using bytew::Put32;
using bytew::operator+;

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A chunk: its length (declared_length when given), the id, the data.
inline Bytes Chunk(const char* id, const Bytes& data, int64_t declared_length = -1) {
  Bytes b;
  Put32(b, declared_length >= 0 ? static_cast<uint32_t>(declared_length) : static_cast<uint32_t>(data.size()));
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
  return b + data;
}
inline Bytes End() { return Chunk("NEND", {}); }

// NUL-terminated strings back to back.
inline Bytes Strings(std::initializer_list<std::string> strings) {
  Bytes b;
  for (const std::string& s : strings) {
    b = b + Text(s);
    b.push_back(0);
  }
  return b;
}
// Signed 32-bit entries, as the time and fade chunks hold them.
inline Bytes Times(std::initializer_list<int32_t> values) {
  Bytes b;
  for (int32_t v : values) Put32(b, static_cast<uint32_t>(v));
  return b;
}

// The INFO chunk's data; start < 0 leaves the optional starting song out.
inline Bytes InfoData(uint16_t load, uint16_t init, uint16_t play, uint8_t songs, int start = 0,
                      uint8_t region = 0, uint8_t expansion = 0) {
  Bytes b;
  Put16(b, load);
  Put16(b, init);
  Put16(b, play);
  b.push_back(region);
  b.push_back(expansion);
  b.push_back(songs);
  if (start >= 0) b.push_back(static_cast<uint8_t>(start));
  return b;
}

inline Bytes Nsfe(std::initializer_list<Bytes> chunks) {
  Bytes b = Text("NSFE");
  for (const Bytes& c : chunks) b = b + c;
  return b;
}

struct Header {
  uint8_t version = 1;
  uint8_t songs = 1;
  uint8_t start = 1;  // counted from 1
  uint16_t load = 0x8000, init = 0x8000, play = 0x8000;
  std::string title, artist, copyright;
  uint16_t ntsc = 16639, pal = 19997;
  uint8_t banks[8] = {};
  uint8_t video = 0, expansion = 0;
  uint8_t flags = 0;    // $7C
  uint32_t length = 0;  // $7D-$7F
};

inline Bytes NsfHeader(const Header& h) {
  Bytes b = Text("NESM\x1A");
  b.push_back(h.version);
  b.push_back(h.songs);
  b.push_back(h.start);
  Put16(b, h.load);
  Put16(b, h.init);
  Put16(b, h.play);
  for (const std::string* s : {&h.title, &h.artist, &h.copyright}) {
    Bytes field(32, 0);
    std::memcpy(field.data(), s->data(), s->size() < 32 ? s->size() : 32);
    b = b + field;
  }
  Put16(b, h.ntsc);
  b.insert(b.end(), h.banks, h.banks + 8);
  Put16(b, h.pal);
  b.push_back(h.video);
  b.push_back(h.expansion);
  b.push_back(h.flags);
  b.push_back(static_cast<uint8_t>(h.length));
  b.push_back(static_cast<uint8_t>(h.length >> 8));
  b.push_back(static_cast<uint8_t>(h.length >> 16));
  return b;
}

// The header fields of an NSF file's bytes, for the conversions below.
inline Header HeaderOf(const Bytes& nsf) {
  Header h;
  auto word = [&](int at) { return static_cast<uint16_t>(nsf[at] | nsf[at + 1] << 8); };
  h.version = nsf[5];
  h.songs = nsf[6];
  h.start = nsf[7];
  h.load = word(8), h.init = word(10), h.play = word(12);
  h.ntsc = word(0x6E), h.pal = word(0x78);
  std::memcpy(h.banks, &nsf[0x70], 8);
  h.video = nsf[0x7A], h.expansion = nsf[0x7B];
  return h;
}

// The same tune as an NSFe: INFO, BANK (when banked), DATA, the given
// metadata chunks, NEND.
inline Bytes NsfeFromNsf(const Bytes& nsf, std::initializer_list<Bytes> metadata) {
  Header h = HeaderOf(nsf);
  Bytes chunks = Chunk("INFO", InfoData(h.load, h.init, h.play, h.songs, h.start - 1, h.video, h.expansion));
  uint8_t banked = 0;
  for (uint8_t bank : h.banks) banked |= bank;
  if (banked) chunks = chunks + Chunk("BANK", Bytes(h.banks, h.banks + 8));
  chunks = chunks + Chunk("DATA", Bytes(nsf.begin() + 128, nsf.end()));
  for (const Bytes& c : metadata) chunks = chunks + c;
  return Text("NSFE") + chunks + End();
}

// The same tune as an NSF2: version 2, the program's length, the metadata
// chunks after it and NEND.
inline Bytes Nsf2FromNsf(const Bytes& nsf, uint8_t flags, std::initializer_list<Bytes> metadata) {
  Header h = HeaderOf(nsf);
  h.version = 2;
  h.flags = flags;
  h.length = static_cast<uint32_t>(nsf.size() - 128);
  Bytes b = NsfHeader(h);
  b.insert(b.end(), nsf.begin() + 128, nsf.end());
  for (const Bytes& c : metadata) b = b + c;
  return b + End();
}

}  // namespace tunew
