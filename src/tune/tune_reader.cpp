// Telling NSF from NSFe by the signature, reading each, and the checks that
// follow for both: what chiptape plays differently from what the file asks,
// whatever the sound rules (those that depend on them are in tune_rules.h).
#include "tune/tune_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "nsf/nsf_image.h"
#include "nsf/nsf_text.h"
#include "tune/region_rate.h"
#include "tune/text_decoding.h"
#include "tune/tune_chunks.h"

namespace chiptape {

namespace {

// Reads both formats into one shape: a TuneInfo and an image laid out as an NSF, a 128-byte header
// followed by program data. ReadTune picks the reader by signature; ReadNsf copies the file's own
// header, while ReadNsfe has MakeHeader build one from the chunks. Both call FillSongs before
// ApplyMetadata, which needs the songs in place, and AddPlaybackWarnings last, when the image and
// info are final. A fault that rules the file out returns through Refuse, which drops everything
// gathered so far.
constexpr const char* kConsolePlays = ", which only --sound console plays";
// The header bits of the six chips the console rules play.
constexpr uint8_t kPlayedChipBits = 0x3F;

// The literal ends with a NUL that is not part of the signature, so comparing and copying use a
// length of 5.
constexpr char kNsfSignature[] = "NESM\x1A";
constexpr char kNsfeSignature[] = "NSFE";
constexpr int kNsf2Flags = 0x7C;
constexpr int kNsf2Length = 0x7D;

// Low byte first: 00 80 is $8000. PutWord writes the same order.
uint16_t Word(const uint8_t* b, int at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

std::string_view View(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

std::string HeaderString(const uint8_t* field) { return DecodeLabel(HeaderField(field)); }

// The region byte of an NSF header or NSFe INFO as kRegion... bits.
uint8_t RegionsOf(uint8_t video) {
  // The bit for both regions wins over the PAL bit, so 2 and 3 mean the same.
  if (video & 2) return kRegionNtsc | kRegionPal;
  return (video & 1) ? kRegionPal : kRegionNtsc;
}

TuneRead Refuse(std::string reason) {
  TuneRead read;
  read.refusal = std::move(reason);
  return read;
}

// NSF2 features. Which of them can be played depends on the sound rules
// (tune_rules.h); only the reserved bits are the reader's to mention.
void CheckNsf2Flags(uint8_t flags, std::vector<std::string>& warnings) {
  if (flags & kNsf2Reserved) warnings.push_back("sets reserved NSF2 flag bits; they are ignored");
}

// The warnings every tune gets from what it asks and the image it gives.
void AddPlaybackWarnings(const std::vector<uint8_t>& image, TuneInfo& info) {
  const std::string expansion = ExpansionWarning(info.expansion);
  if (!expansion.empty()) info.warnings.push_back(expansion);
  // The programs say it again with the rate they use (RestateRates).
  if (const std::optional<uint8_t> region = FiftyHertzRegion(info)) {
    info.warnings.push_back(RegionWarning(*region, kDefaultCallsPerSecond));
  }
  const uint32_t size = static_cast<uint32_t>(image.size());
  const struct {
    const char* name;
    uint16_t address;
  } routines[] = {{"init", info.init_address}, {"play", info.play_address}};
  for (const auto& r : routines) {
    // An offset of 0 can stand for "not loaded" because the header sits there, never program data.
    if (r.address < 0x8000 || LoadedOffset(image.data(), size, r.address) == 0) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "$%04X", r.address);
      info.warnings.push_back(std::string("has its ") + r.name + " address " + hex + " outside the loaded program data");
    }
  }
  if (info.Banked()) {
    // The load address's place within its 4 KB bank: $8123 gives $123.
    uint32_t pad = info.load_address & 0x0FFF;
    uint8_t highest = *std::max_element(std::begin(info.banks), std::end(info.banks));
    if (BankDataOffset(highest, pad, 0) >= size) {
      info.warnings.push_back("asks for bank " + std::to_string(highest) + " at start, past the end of its " +
                              std::to_string(info.program_size) + " bytes of program data");
    }
  }
}

void FillSongs(TuneInfo& info) { info.songs.assign(info.song_count, SongInfo{}); }

TuneRead ReadNsf(const uint8_t* data, size_t size) {
  // All the fixed header offsets read below rely on this check, and so does the subtraction from
  // size further down.
  if (size < kNsfHeaderSize) return Refuse("not an NSF file (shorter than 128 bytes)");
  TuneRead read;
  TuneInfo& info = read.info;
  const uint8_t* h = data;
  info.format = TuneFormat::kNsf;
  info.version = h[kNsfVersion];
  // A count of 0 is kept here, unlike in ReadNsfe, and then info.songs is empty.
  info.song_count = h[kNsfSongCount];
  info.starting_song = StartingSongOf(h);
  info.load_address = Word(h, kNsfLoadAddress);
  info.init_address = Word(h, kNsfInitAddress);
  info.play_address = Word(h, kNsfPlayAddress);
  std::memcpy(info.banks, h + kNsfBankInit, sizeof info.banks);
  info.title = HeaderString(h + kNsfTitle);
  info.artist = HeaderString(h + kNsfArtist);
  info.copyright = HeaderString(h + kNsfCopyright);
  // A speed of 0 is a careless header's way of saying the usual rate.
  if (uint16_t ntsc = Word(h, kNsfNtscSpeed)) info.ntsc_period = ntsc;
  if (uint16_t pal = Word(h, kNsfPalSpeed)) info.pal_period = pal;
  info.regions = RegionsOf(h[kNsfVideo]);
  info.expansion = h[kNsfExpansion];
  FillSongs(info);

  size_t image_size = std::min<size_t>(size, kNsfMaxVisibleSize);
  FoundChunks found;
  if (info.version == 2) {
    // Only version 2 gives $7C-$7F a meaning: old rips hold junk there.
    uint8_t flags = h[kNsf2Flags];
    info.nsf2_flags = flags;
    CheckNsf2Flags(flags, info.warnings);
    // Three bytes, low one first: 00 40 00 is 16384, which puts the metadata at 128 + 16384 =
    // 16512. A length of 0 means there is no metadata, and the whole file counts as program data.
    size_t length = h[kNsf2Length] | h[kNsf2Length + 1] << 8 | h[kNsf2Length + 2] << 16;
    bool mandatory = (flags & kNsf2MandatoryMetadata) != 0;
    if (length != 0 && length > size - kNsfHeaderSize) {
      if (mandatory) return Refuse("its NSF2 program length (" + std::to_string(length) + ") runs past the end of the file");
      info.warnings.push_back("gives an NSF2 program length (" + std::to_string(length) +
                              ") past the end of the file; everything after the header is taken as program data");
    } else if (length != 0) {
      // Keeps the metadata out of the program data. The walk starts from the file's own length,
      // not from the capped image size, so metadata beyond the visible limit is still read.
      image_size = std::min<size_t>(kNsfHeaderSize + length, image_size);
      const std::string refusal = WalkChunks(View(data, size), kNsfHeaderSize + length, ChunkHost::kNsf2Metadata,
                                             mandatory, found, info.warnings);
      if (!refusal.empty()) return Refuse(refusal);
    }
  } else if (info.version != 1) {
    info.warnings.push_back("has NSF version " + std::to_string(info.version) + "; it is read as version 1");
  }
  // When no chunk list was walked, found is empty and this changes nothing.
  std::string refusal = ApplyMetadata(found, info);
  if (!refusal.empty()) return Refuse(refusal);
  // The header goes into the image as the file has it; what the metadata replaced, such as a title
  // or a period, is in info alone.
  read.image.assign(data, data + image_size);
  info.program_size = static_cast<uint32_t>(image_size - kNsfHeaderSize);
  AddPlaybackWarnings(read.image, info);
  return read;
}

void PutWord(uint8_t* b, int at, uint16_t value) {
  b[at] = static_cast<uint8_t>(value);
  b[at + 1] = static_cast<uint8_t>(value >> 8);
}

// The NSF header that says what the NSFe's chunks say.
void MakeHeader(const TuneInfo& info, uint8_t video, uint8_t* h) {
  std::memcpy(h, kNsfSignature, 5);
  // Version 1 gives $7C-$7F no meaning, and they stay 0; the flags of an NSF2 chunk are carried by
  // info.nsf2_flags.
  h[kNsfVersion] = 1;
  h[kNsfSongCount] = static_cast<uint8_t>(info.song_count);
  // The header counts songs from 1. The sum fits a byte because ReadNsfe keeps starting_song below
  // a count of at most 255.
  h[kNsfStartingSong] = static_cast<uint8_t>(info.starting_song + 1);
  PutWord(h, kNsfLoadAddress, info.load_address);
  PutWord(h, kNsfInitAddress, info.init_address);
  PutWord(h, kNsfPlayAddress, info.play_address);
  const std::string* texts[3] = {&info.title, &info.artist, &info.copyright};
  for (int i = 0; i < 3; ++i) {
    // One byte less than the field is copied at most, so a closing NUL remains, provided the
    // caller zeroed the header. Longer texts stay whole in info.
    std::memcpy(h + kNsfTitle + i * kNsfTextSize, texts[i]->data(), std::min<size_t>(texts[i]->size(), kNsfTextSize - 1));
  }
  PutWord(h, kNsfNtscSpeed, info.ntsc_period);
  std::memcpy(h + kNsfBankInit, info.banks, sizeof info.banks);
  PutWord(h, kNsfPalSpeed, info.pal_period);
  // The INFO chunk's own byte, so a regn chunk changes info.regions but not the header.
  h[kNsfVideo] = video;
  h[kNsfExpansion] = info.expansion;
}

TuneRead ReadNsfe(const uint8_t* data, size_t size) {
  TuneRead read;
  TuneInfo& info = read.info;
  info.format = TuneFormat::kNsfe;
  info.version = 0;
  FoundChunks found;
  // The walk starts after the 4-byte signature.
  std::string refusal = WalkChunks(View(data, size), 4, ChunkHost::kNsfe, false, found, info.warnings);
  if (!refusal.empty()) return Refuse(refusal);
  if (!found.info) return Refuse("not an NSF file (no INFO chunk)");
  if (!found.data) return Refuse("not an NSF file (no DATA chunk)");
  if (found.data_before_info) return Refuse("not an NSF file (its DATA chunk comes before INFO)");
  std::string_view chunk = *found.info;
  // Three addresses of 2 bytes, the region byte, the expansion byte and the song count make 9. The
  // starting song is an optional tenth.
  if (chunk.size() < 9) {
    return Refuse("not an NSF file (its INFO chunk holds " + std::to_string(chunk.size()) +
                  " bytes; at least 9 are needed)");
  }
  const uint8_t* i = reinterpret_cast<const uint8_t*>(chunk.data());
  info.load_address = Word(i, 0);
  info.init_address = Word(i, 2);
  info.play_address = Word(i, 4);
  uint8_t video = i[6];
  info.regions = RegionsOf(video);
  info.expansion = i[7];
  info.song_count = i[8];
  if (info.song_count == 0) {
    info.warnings.push_back("says it has 0 songs; it is taken as 1");
    info.song_count = 1;
  }
  info.starting_song = chunk.size() > 9 ? i[9] : 0;
  // Zero-based, so a byte of 5 in a tune of 5 songs is already one too far and is reported as song
  // 6 of 5.
  if (info.starting_song >= info.song_count) {
    info.warnings.push_back("starts at song " + std::to_string(info.starting_song + 1) + " of " +
                            std::to_string(info.song_count) + "; the first song is played first");
    info.starting_song = 0;
  }
  // A BANK chunk shorter than 8 bytes leaves the remaining banks at 0, and bytes past the eighth
  // are ignored.
  if (found.bank) std::memcpy(info.banks, found.bank->data(), std::min<size_t>(found.bank->size(), 8));
  FillSongs(info);
  refusal = ApplyMetadata(found, info);
  if (!refusal.empty()) return Refuse(refusal);
  if (info.nsf2_flags) CheckNsf2Flags(*info.nsf2_flags, info.warnings);

  // The limit includes the header, so its size is taken off before the data is cut.
  size_t program = std::min<size_t>(found.data->size(), kNsfMaxVisibleSize - kNsfHeaderSize);
  read.image.assign(kNsfHeaderSize + program, 0);
  // Has to follow ApplyMetadata, or the header would lack the titles and periods that the auth and
  // RATE chunks give.
  MakeHeader(info, video, read.image.data());
  std::memcpy(read.image.data() + kNsfHeaderSize, found.data->data(), program);
  info.program_size = static_cast<uint32_t>(program);
  AddPlaybackWarnings(read.image, info);
  return read;
}

}  // namespace

TuneRead ReadTune(const uint8_t* data, size_t size) {
  if (size >= 5 && std::memcmp(data, kNsfSignature, 5) == 0) return ReadNsf(data, size);
  if (size >= 4 && std::memcmp(data, kNsfeSignature, 4) == 0) return ReadNsfe(data, size);
  return Refuse("not an NSF file (no NESM or NSFE signature)");
}

std::string ExpansionWarning(uint8_t expansion) {
  // Splits the bits in two groups: 0x41 gives 0x01 as played and 0x40 as unplayed.
  const std::string played = ExpansionSoundNames(expansion & kPlayedChipBits);
  const std::string unplayed = ExpansionSoundNames(expansion & ~kPlayedChipBits);
  // Only this form, with every named chip played, ends in kConsolePlays, and
  // IsConsolePlayedWarning recognises the line by that ending. Changing either wording breaks the
  // match.
  if (unplayed.empty()) return played.empty() ? "" : "names expansion sound (" + played + ")" + kConsolePlays;
  return "names expansion sound (" + ExpansionSoundNames(expansion) + "); " + unplayed + " no rules play" +
         (played.empty() ? "" : std::string(", ") + played + " only --sound console");
}

bool IsConsolePlayedWarning(const std::string& line) {
  const std::string end = kConsolePlays;
  // The size test keeps the subtraction from wrapping on a short line. Text before the phrase does
  // not matter, so a line that starts with a file name matches too.
  return line.find("names expansion sound (") != std::string::npos && line.size() >= end.size() &&
         line.compare(line.size() - end.size(), end.size(), end) == 0;
}

}  // namespace chiptape
