// Walking a chunk list and reading its metadata chunks. Structural damage
// (INFO, DATA, mandatory chunks) is refused; damage in optional metadata is
// skipped with a warning, so it never costs the user the music.
#include "tune/tune_chunks.h"

#include <cstdio>

#include "tune/text_decoding.h"

namespace chiptape {

namespace {

// Turns the bytes of a chunk list into TuneInfo fields in two steps. WalkChunks goes from frame to
// frame and stores a view of each known chunk's data in FoundChunks; ApplyMetadata decodes those
// views afterwards, so the order of the metadata chunks in the file does not matter. Between the
// two the caller must size info.songs, because the per-song lists are cut to that size. The views
// point into the walked bytes, which must outlive them. From both steps a non-empty string means
// the file is refused, while lesser damage becomes a warning.
uint32_t U32(std::string_view b, size_t at) {
  // Each char goes through uint8_t because a signed char of 0x80 or more would widen to a negative
  // number and set all the higher bits. The top byte is widened to uint32_t before its shift, as
  // 0x80 << 24 does not fit an int. The bytes 10 27 00 00 give 10000. The caller makes sure that
  // four bytes are there.
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
         static_cast<uint8_t>(b[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t U16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// The case of the first letter alone decides; a digit or control byte there counts as optional.
// The id must not be empty.
bool IsMandatory(std::string_view id) { return id[0] >= 'A' && id[0] <= 'Z'; }

// The FoundChunks field a known id goes to; null for an unknown id.
std::optional<std::string_view>* Slot(FoundChunks& f, std::string_view id) {
  struct Known {
    const char* id;
    // A pointer to member lets one constant table serve any FoundChunks; the address returned
    // points into f itself.
    std::optional<std::string_view> FoundChunks::*field;
  };
  static constexpr Known kKnown[] = {
      {"INFO", &FoundChunks::info}, {"DATA", &FoundChunks::data}, {"BANK", &FoundChunks::bank},
      {"RATE", &FoundChunks::rate}, {"NSF2", &FoundChunks::nsf2}, {"VRC7", &FoundChunks::vrc7},
      {"auth", &FoundChunks::auth}, {"tlbl", &FoundChunks::tlbl}, {"taut", &FoundChunks::taut},
      {"time", &FoundChunks::time}, {"fade", &FoundChunks::fade}, {"plst", &FoundChunks::plst},
      {"psfx", &FoundChunks::psfx}, {"text", &FoundChunks::text}, {"regn", &FoundChunks::regn},
      {"mixe", &FoundChunks::mixe},
  };
  for (const Known& k : kKnown) {
    if (id == k.id) return &(f.*k.field);
  }
  return nullptr;
}

// Ids whose content the NSF header already gives. WalkChunks drops them from NSF2 metadata before
// Slot is asked, so a stray NSF2 chunk cannot replace the header's flags in ApplyMetadata.
bool HeaderOnly(std::string_view id) { return id == "INFO" || id == "DATA" || id == "BANK" || id == "NSF2"; }

// NUL-terminated strings up to the chunk's end; a last one without its NUL
// is taken to the end and reported.
std::vector<std::string> Strings(std::string_view data, const char* id, std::vector<std::string>& warnings) {
  std::vector<std::string> out;
  size_t at = 0;
  // Empty strings keep their place, since the position is the song number: "A", NUL, NUL, "B", NUL
  // gives "A", "" and "B". A NUL as the last byte ends the loop without adding another entry.
  while (at < data.size()) {
    size_t nul = data.find('\0', at);
    if (nul == std::string_view::npos) {
      warnings.push_back(std::string("has a ") + id + " chunk whose last string has no NUL; it is read to the chunk's end");
      out.push_back(DecodeLabel(data.substr(at)));
      break;
    }
    out.push_back(DecodeLabel(data.substr(at, nul - at)));
    at = nul + 1;
  }
  return out;
}

// Signed 32-bit entries: negative is unknown, beyond the longest is capped.
std::vector<std::optional<int64_t>> Times(std::string_view data, const char* id, std::vector<std::string>& warnings) {
  if (data.size() % 4 != 0) {
    warnings.push_back(std::string("has a ") + id + " chunk of " + std::to_string(data.size()) +
                       " bytes, not a multiple of 4; the " + std::to_string(data.size() % 4) +
                       " left over are ignored");
  }
  std::vector<std::optional<int64_t>> out;
  bool capped = false;
  for (size_t at = 0; at + 4 <= data.size(); at += 4) {
    // The cast to int32_t makes FF FF FF FF read as -1, which means unknown, and not as
    // 4294967295.
    int64_t value = static_cast<int32_t>(U32(data, at));
    if (value < 0) {
      // An unknown time still takes an entry, or the times after it would move to the wrong songs.
      out.push_back(std::nullopt);
      continue;
    }
    // The limit is 10800000 ms, so 14400000 (four hours) becomes 10800000. The flag gives one
    // warning however many values were cut.
    if (value > kLongestSongTimeMs) value = kLongestSongTimeMs, capped = true;
    out.push_back(value);
  }
  if (capped) {
    warnings.push_back(std::string("has a ") + id + " chunk with a value over " +
                       std::to_string(kLongestSongTimeMs / 3600000) + " hours; taken as " +
                       std::to_string(kLongestSongTimeMs / 3600000) + " hours");
  }
  return out;
}

// Song numbers, without those the tune does not have.
std::vector<uint8_t> SongList(std::string_view data, const char* id, size_t song_count,
                              std::vector<std::string>& warnings) {
  std::vector<uint8_t> out;
  std::string dropped;
  for (char c : data) {
    uint8_t song = static_cast<uint8_t>(c);
    // The bytes are zero-based but the warning counts from 1: with 3 songs, the bytes 0, 2, 3
    // return 0 and 2 and report "4 of 3". Order and repeats are kept. Every number returned is
    // below song_count, which ApplyMetadata relies on to index info.songs.
    if (song < song_count) {
      out.push_back(song);
    } else {
      dropped += (dropped.empty() ? "" : ", ") + std::to_string(song + 1);
    }
  }
  if (!dropped.empty()) {
    warnings.push_back(std::string("has a ") + id + " chunk naming songs the tune does not have (" + dropped +
                       " of " + std::to_string(song_count) + "); they are left out");
  }
  return out;
}

void ApplyRate(std::string_view data, TuneInfo& info) {
  if (data.size() % 2 != 0) {
    info.warnings.push_back("has a RATE chunk of odd length " + std::to_string(data.size()) +
                            "; its last byte is ignored");
  }
  uint16_t* periods[2] = {&info.ntsc_period, &info.pal_period};
  bool zero = false;
  // The words are the NTSC, PAL and Dendy periods in that order. A short chunk sets just those it
  // holds: 4 bytes set the first two and leave dendy_period empty.
  for (size_t w = 0; w < 3 && 2 * w + 2 <= data.size(); ++w) {
    uint16_t value = U16(data, 2 * w);
    // A zero word leaves its field as it was and does not stop the words after it.
    if (value == 0) {
      zero = true;
      continue;
    }
    if (w < 2) *periods[w] = value;
    else info.dendy_period = value;
  }
  if (zero) info.warnings.push_back("has a RATE chunk with a period of 0; the normal rate is used for it");
}

void ApplyRegion(std::string_view data, TuneInfo& info) {
  // Unknown bits are masked off first, so a byte of 0xF8 names no region, just like an empty
  // chunk.
  uint8_t bits = data.empty() ? 0 : static_cast<uint8_t>(data[0]) & (kRegionNtsc | kRegionPal | kRegionDendy);
  if (bits == 0) {
    info.warnings.push_back("has a regn chunk naming no region; the region byte is used instead");
    return;
  }
  info.regions = bits;
  // Cleared before the second byte is looked at, so a chunk without one, or with a value above 2,
  // leaves no preference.
  info.preferred_region.reset();
  if (data.size() < 2) return;
  uint8_t preferred = static_cast<uint8_t>(data[1]);
  if (preferred <= 2) {
    info.preferred_region = preferred;
  } else {
    info.warnings.push_back("has a regn chunk preferring region " + std::to_string(preferred) +
                            ", which does not exist; ignored");
  }
}

void ApplyMix(std::string_view data, TuneInfo& info) {
  if (data.size() % 3 != 0) {
    info.warnings.push_back("has a mixe chunk of " + std::to_string(data.size()) +
                            " bytes, not a multiple of 3; the " + std::to_string(data.size() % 3) +
                            " left over are ignored");
  }
  bool bad = false;
  for (size_t at = 0; at + 3 <= data.size(); at += 3) {
    uint8_t device = static_cast<uint8_t>(data[at]);
    if (device >= 8) {
      bad = true;
      continue;
    }
    // An entry is a device byte and a signed 16-bit level: 01 9C FF is device 1 at -100 millibels.
    // Skipped entries still advance by 3, so those after them stay aligned.
    info.mix.push_back(MixLevel{device, static_cast<int16_t>(U16(data, at + 1))});
  }
  if (bad) info.warnings.push_back("has a mixe chunk naming a device above 7; that entry is ignored");
}

// The VRC7 chunk: a variant byte, then no patches, 16 patches or (for the
// full chip) 16 and three rhythm patches.
bool ReadVrc7(std::string_view data, TuneInfo& info) {
  if (data.empty()) return false;
  uint8_t variant = static_cast<uint8_t>(data[0]);
  size_t patches = data.size() - 1;
  // 16 patches of 8 bytes make 128, and three more make 152; with the variant byte the chunk is 1,
  // 129 or 153 bytes long. The patches are checked for size only, and info changes only when the
  // chunk is accepted.
  bool ok = variant <= 1 && (patches == 0 || patches == 128 || (patches == 152 && variant == 1));
  if (ok) info.vrc7_variant = variant;
  return ok;
}

}  // namespace

std::string ShownChunkId(std::string_view id) {
  std::string out;
  for (char c : id) {
    // Without the unsigned cast a byte such as 0xFF could be a negative number, and %X would print
    // it with more than two digits.
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    }
  }
  return out;
}

std::string WalkChunks(std::string_view bytes, size_t start, ChunkHost host, bool mandatory,
                       FoundChunks& found, std::vector<std::string>& warnings) {
  const bool nsfe = host == ChunkHost::kNsfe;
  const std::string where = nsfe ? "" : " in its NSF2 metadata";
  // Damage to the frame: NSFe keeps what it read, and so does optional NSF2
  // metadata; metadata needed for playback cannot be used.
  auto broken = [&](const std::string& what) -> std::string {
    if (mandatory) return "its NSF2 metadata, needed for playback, is broken (" + what + ")";
    // Returning "" after the warning ends the walk as a success, with the chunks found so far
    // still in found.
    warnings.push_back("has " + what + where + "; the rest of the chunk list is ignored");
    return "";
  };
  size_t at = start;
  for (;;) {
    // at must never pass the end, or this subtraction wraps to a huge number. Callers pass a start
    // within bytes, and at moves only by lengths already checked against left.
    size_t left = bytes.size() - at;
    if (left == 0) {
      if (nsfe) warnings.push_back("has no NEND chunk at the end of its chunk list");
      return "";
    }
    if (left < 8) return broken(std::to_string(left) + " stray bytes where a chunk should begin");
    uint32_t length = U32(bytes, at);
    std::string_view id = bytes.substr(at + 4, 4);
    // Compared with what is left, not added to at, so a huge length cannot overflow. With 20 bytes
    // left a length of 12 fits exactly and 13 is damage.
    if (length > left - 8) {
      if (nsfe && id == "INFO") return "not an NSF file (the INFO chunk is cut off by the end of the file)";
      if (nsfe && id == "DATA") return "not an NSF file (the DATA chunk runs past the end of the file)";
      return broken("a chunk '" + ShownChunkId(id) + "' whose length (" + std::to_string(length) +
                    ") runs past the end of the file");
    }
    std::string_view data = bytes.substr(at + 8, length);
    // Moves past the chunk before its id is judged, so every continue below lands on the next
    // frame.
    at += 8 + static_cast<size_t>(length);
    if (id == "NEND") return "";
    if (!nsfe && HeaderOnly(id)) {
      warnings.push_back("has " + std::string(id == "INFO" ? "an " : "a ") + std::string(id) +
                         " chunk in its NSF2 metadata; the header is used instead");
      continue;
    }
    std::optional<std::string_view>* slot = Slot(found, id);
    if (slot == nullptr) {
      // An unknown id in lower case is skipped without a word; one in upper case refuses the file,
      // except in optional NSF2 metadata, where it is a warning.
      if (!IsMandatory(id)) continue;
      std::string shown = ShownChunkId(id);
      if (nsfe || mandatory) return "the file needs chunk '" + shown + "', which chiptape does not know";
      warnings.push_back("has chunk '" + shown + "'" + where + ", which chiptape does not know; it is skipped");
      continue;
    }
    // An empty chunk also fills its slot, so a later one with the same id is still a second one.
    if (slot->has_value()) {
      if (id == "INFO" || id == "DATA") return "not an NSF file (two " + std::string(id) + " chunks)";
      warnings.push_back("has a second " + std::string(id) + " chunk; only the first is read");
      continue;
    }
    // Must be noted while found.info is still unset; once the walk is over the order can no longer
    // be told from the slots.
    if (id == "DATA" && !found.info) found.data_before_info = true;
    *slot = data;
  }
}

std::string ApplyMetadata(const FoundChunks& found, TuneInfo& info) {
  std::vector<std::string>& w = info.warnings;
  if (found.vrc7 && !ReadVrc7(*found.vrc7, info)) {
    // -1 marks a chunk with no variant byte, shown as "missing".
    int variant = found.vrc7->empty() ? -1 : static_cast<uint8_t>((*found.vrc7)[0]);
    return "its VRC7 chunk cannot be read (variant " + (variant < 0 ? std::string("missing") : std::to_string(variant)) +
           ", " + std::to_string(found.vrc7->size()) + " bytes)";
  }
  if (found.nsf2) {
    if (found.nsf2->empty()) return "its NSF2 chunk is empty";
    info.nsf2_flags = static_cast<uint8_t>((*found.nsf2)[0]);
  }
  if (found.rate) ApplyRate(*found.rate, info);
  if (found.regn) ApplyRegion(*found.regn, info);
  if (found.mixe) ApplyMix(*found.mixe, info);
  if (found.auth) {
    std::vector<std::string> auth = Strings(*found.auth, "auth", w);
    std::string* fields[4] = {&info.title, &info.artist, &info.copyright, &info.ripper};
    // A string the chunk gives replaces the header's; a missing one keeps it.
    for (size_t i = 0; i < auth.size() && i < 4; ++i) {
      // Fillers such as "<?>" come back empty from DecodeLabel and so keep the header's text too.
      // Strings after the fourth are ignored.
      if (!auth[i].empty()) *fields[i] = auth[i];
    }
  }
  const size_t songs = info.songs.size();
  if (found.tlbl) {
    std::vector<std::string> names = Strings(*found.tlbl, "tlbl", w);
    // The shorter list decides: 3 names for 5 songs leave two unnamed, and names past the last
    // song are dropped.
    for (size_t s = 0; s < names.size() && s < songs; ++s) info.songs[s].name = names[s];
  }
  if (found.taut) {
    std::vector<std::string> authors = Strings(*found.taut, "taut", w);
    for (size_t s = 0; s < authors.size() && s < songs; ++s) info.songs[s].author = authors[s];
  }
  if (found.time) {
    auto times = Times(*found.time, "time", w);
    for (size_t s = 0; s < times.size() && s < songs; ++s) info.songs[s].length_ms = times[s];
  }
  if (found.fade) {
    auto fades = Times(*found.fade, "fade", w);
    for (size_t s = 0; s < fades.size() && s < songs; ++s) info.songs[s].fade_ms = fades[s];
  }
  if (found.plst) {
    if (found.plst->empty()) {
      w.push_back("has an empty plst chunk; the songs are played without a playlist");
    } else {
      // When every number is dropped the playlist stays empty, which means the same as having
      // none.
      info.playlist = SongList(*found.plst, "plst", songs, w);
    }
  }
  if (found.psfx) {
    for (uint8_t song : SongList(*found.psfx, "psfx", songs, w)) info.songs[song].sound_effect = true;
  }
  if (found.text) {
    // One string of any length, its line ends kept.
    size_t nul = found.text->find('\0');
    if (nul == std::string_view::npos && !found.text->empty()) {
      w.push_back("has a text chunk without its closing NUL; it is read to the chunk's end");
    }
    // Without a NUL, nul is npos and substr takes the whole chunk. DecodeText is used because
    // DecodeLabel would turn a text of just "?" into nothing.
    info.text = DecodeText(found.text->substr(0, nul));
  }
  return "";
}

}  // namespace chiptape
