// What a tune file says about itself: the game, its songs, the order it
// wants them played in, and everything about it that chiptape cannot honour
// or had to mend (the warnings). Filled by the tune reader; shown by --info
// and used to build the play order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace chiptape {

enum class TuneFormat : uint8_t { kNsf, kNsfe };

// The longest time or fade a file may give a song: a length and a fade of
// this much each still fit one WAV file (the renderer's limit is about 6.7
// hours). Longer values are taken as this.
constexpr int64_t kLongestSongTimeMs = 3ll * 3600 * 1000;

// The play periods a file without its own gives, in microseconds.
constexpr uint16_t kNormalNtscPeriod = 16639;
constexpr uint16_t kNormalPalPeriod = 19997;

// Regions, as the bits of the region byte and of an NSFe regn chunk.
constexpr uint8_t kRegionNtsc = 0x01;
constexpr uint8_t kRegionPal = 0x02;
constexpr uint8_t kRegionDendy = 0x04;  // the 50 Hz famiclone region

// NSF2 feature flags (header byte $7C, or an NSFe NSF2 chunk).
constexpr uint8_t kNsf2Reserved = 0x0F;
constexpr uint8_t kNsf2Irq = 0x10;
constexpr uint8_t kNsf2NonReturningInit = 0x20;
constexpr uint8_t kNsf2NoPlay = 0x40;
constexpr uint8_t kNsf2MandatoryMetadata = 0x80;

struct SongInfo {
  std::string name;    // empty: none given
  std::string author;  // empty: the tune's artist
  std::optional<int64_t> length_ms;  // playing time before the fade; none: unknown
  std::optional<int64_t> fade_ms;    // none: unknown
  bool sound_effect = false;
};

// One mixe entry: a sound source's level against the APU squares.
struct MixLevel {
  uint8_t device;
  int16_t millibels;
};

struct TuneInfo {
  TuneFormat format = TuneFormat::kNsf;
  uint8_t version = 1;  // the NSF header's version byte; 0 for NSFe
  std::string title, artist, copyright, ripper;  // UTF-8; empty: unknown
  uint32_t song_count = 0;     // as the file gives it (an NSFe's 0 is taken as 1)
  uint32_t starting_song = 0;  // zero-based, the song played first without a playlist
  uint16_t load_address = 0, init_address = 0, play_address = 0;
  uint8_t banks[8] = {};       // bank-init values; all 0: not banked
  std::vector<SongInfo> songs;     // one per song of song_count
  std::vector<uint8_t> playlist;   // zero-based songs in playing order; empty: none
  uint16_t ntsc_period = kNormalNtscPeriod;  // microseconds
  uint16_t pal_period = kNormalPalPeriod;
  std::optional<uint16_t> dendy_period;      // an NSFe RATE's third period
  uint8_t regions = kRegionNtsc;             // kRegion... bits the tune supports
  std::optional<uint8_t> preferred_region;   // 0 NTSC, 1 PAL, 2 famiclone
  uint8_t expansion = 0;                     // header byte $7B bits
  std::optional<uint8_t> nsf2_flags;         // when the file gives them
  std::optional<uint8_t> vrc7_variant;       // an NSFe VRC7 chunk: 0 VRC7, 1 the full chip
  std::vector<MixLevel> mix;
  std::string text;            // the text notes
  uint32_t program_size = 0;   // bytes of program data
  // One line each, phrased to follow the file's name ("x.nsfe names
  // expansion sound ..."); nothing the machine plays depends on them.
  std::vector<std::string> warnings;

  bool Banked() const {
    uint8_t any = 0;
    for (uint8_t b : banks) any |= b;
    return any != 0;
  }
};

}  // namespace chiptape
