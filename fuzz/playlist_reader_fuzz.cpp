// Arbitrary bytes as a playlist: read every line, and decide the numbering
// of its $ tracks as the file layer does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tune/playlist_reader.h"
#include "tune/text_decoding.h"
#include "tune/tune_files.h"
#include "tune/tune_info.h"

#include "max_len.h"

using namespace chiptape;

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The longest playlist the file layer reads.
  DefaultMaxLen(argc, argv, kMaxPlaylistFileSize);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Playlist playlist = ReadPlaylist(data, size);
  for (const PlaylistLine& line : playlist.lines) {
    Require(IsValidUtf8(line.path) && IsValidUtf8(line.title));
    Require(!line.length_ms || (*line.length_ms >= 0 && *line.length_ms <= kLongestSongTimeMs));
    Require(!line.fade_ms || (*line.fade_ms >= 0 && *line.fade_ms <= kLongestSongTimeMs));
  }
  for (const auto& [key, value] : playlist.tags) Require(IsValidUtf8(value));
  // Song counts from the data, as if each line's file held that many.
  std::vector<uint32_t> counts;
  for (size_t i = 0; i < playlist.lines.size(); ++i) counts.push_back(size > i ? data[i] : 0);
  FindHexTrackBase(playlist.lines, counts);
  return 0;
}
