// Arbitrary bytes as a tune file (NSF, NSF2 or NSFe): read it and check what
// the reader promises. Loading and running images is nsf_fuzz's part; this
// one stays on the reader so that it tries many more inputs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "nsf/nsf_image.h"
#include "tune/text_decoding.h"
#include "tune/tune_reader.h"

#include "max_len.h"

using namespace chiptape;

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Program data past the most the machine sees, with room for an NSFe's or
  // NSF2's metadata around it.
  DefaultMaxLen(argc, argv, kNsfMaxVisibleSize + (64u << 10));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TuneRead read = ReadTune(data, size);
  if (!read.ok()) {
    Require(read.image.empty());
    return 0;
  }
  const TuneInfo& info = read.info;
  Require(read.image.size() >= kNsfHeaderSize && read.image.size() <= kNsfMaxVisibleSize);
  Require(std::memcmp(read.image.data(), "NESM\x1A", 5) == 0);
  Require(info.songs.size() == info.song_count);
  Require(info.starting_song < 256);
  for (uint8_t song : info.playlist) Require(song < info.songs.size());
  // Everything shown or written as JSON must be UTF-8 already.
  for (const std::string* s : {&info.title, &info.artist, &info.copyright, &info.ripper, &info.text}) {
    Require(IsValidUtf8(*s));
  }
  for (const SongInfo& song : info.songs) {
    Require(IsValidUtf8(song.name) && IsValidUtf8(song.author));
    Require(!song.length_ms || (*song.length_ms >= 0 && *song.length_ms <= kLongestSongTimeMs));
  }
  for (const std::string& w : info.warnings) Require(IsValidUtf8(w));
  return 0;
}
