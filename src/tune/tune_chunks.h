// The chunk list shared by NSFe files and the metadata after an NSF2
// program: the 8-byte frame (length, four-character id, data) walked with
// every length checked against what is left, and the metadata chunks turned
// into TuneInfo fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tune/tune_info.h"

namespace chiptape {

// Where a chunk list is read.
enum class ChunkHost : uint8_t {
  kNsfe,          // an NSFe file: INFO, DATA and NEND belong to it
  kNsf2Metadata,  // after an NSF2 program: the header holds INFO, DATA and BANK
};

// The data of every chunk the walk kept, by id; each at most once.
struct FoundChunks {
  std::optional<std::string_view> info, data, bank, rate, nsf2, vrc7;
  std::optional<std::string_view> auth, tlbl, taut, time, fade, plst, psfx, text, regn, mixe;
  bool data_before_info = false;  // an NSFe's DATA came first: the file is refused
};

// Walks the chunks of bytes from offset start to NEND or the end. Returns a
// reason to refuse the file, or "" when the list can be used; what was
// damaged but could be skipped is added to warnings. mandatory is set for
// NSF2 metadata marked as needed for playback ($7C bit 7), which turns its
// damage into a refusal; NSFe chunk lists are refused only for faults in
// their structural chunks.
std::string WalkChunks(std::string_view bytes, size_t start, ChunkHost host, bool mandatory,
                       FoundChunks& found, std::vector<std::string>& warnings);

// Reads the metadata chunks of found into info, whose song_count and songs
// must be set already; the per-song lists are indexed by song. Returns a
// reason to refuse (a mandatory chunk that cannot be read), or "".
std::string ApplyMetadata(const FoundChunks& found, TuneInfo& info);

// A chunk id as shown in messages: printable bytes as they are, others as \xNN.
std::string ShownChunkId(std::string_view id);

}  // namespace chiptape
