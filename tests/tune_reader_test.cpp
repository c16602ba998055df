// The tune reader: an NSFe or NSF2 saying what an NSF says gives the NSF's
// image; every malformed layout is refused, warned about or accepted as the
// table below says; text in any of the three encodings comes out as UTF-8.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "nsf/nsf_image.h"
#include "nsf/nsf_memory.h"
#include "nsf/tune_driver.h"
#include "tune/text_decoding.h"
#include "tune/tune_reader.h"
#include "tune/tune_rules.h"
#include "tune_writer.h"

using namespace chiptape;

namespace {

using namespace tunew;

// init at $8000 and play at $8001 are an RTS each.
const Bytes kProgram = {0x60, 0x60};
// start is a song index from 0, so 5 is reported as song 6. Load and init are both $8000 and play
// is $8001, which fits the two bytes of kProgram.
Bytes Info(uint8_t songs = 3, int start = 0, uint8_t region = 0) {
  return Chunk("INFO", InfoData(0x8000, 0x8000, 0x8001, songs, start, region));
}
// Two program bytes, so an image made from them is 128 + 2 = 130 bytes; the size checks below
// build on that.
Bytes Data() { return Chunk("DATA", kProgram); }
// A well-formed NSFe of three songs with the given chunks after DATA.
Bytes After(std::initializer_list<Bytes> chunks) {
  Bytes b = Text("NSFE") + Info() + Data();
  for (const Bytes& c : chunks) b = b + c;
  return b;
}
// length is the header's program length field, which says where the program ends and the metadata
// begins. A negative value writes the true size of kProgram; the rows pass 0 and 50 to give a
// length that is not the true one.
Bytes Nsf2(uint8_t flags, const Bytes& metadata, int64_t length = -1) {
  Header h;
  h.version = 2, h.songs = 3, h.play = 0x8001, h.flags = flags;
  h.length = length >= 0 ? static_cast<uint32_t>(length) : static_cast<uint32_t>(kProgram.size());
  return NsfHeader(h) + kProgram + metadata;
}

// check runs only for a row that was read; a refused row is done once its reason has been
// compared. Both text columns are searched for as parts, so they need not hold the whole message.
struct Row {
  const char* name;
  Bytes bytes;
  const char* refusal;  // a part of the reason; "" when read
  const char* warning;  // a part of the one warning; "" for none
  std::function<void(const TuneRead&)> check = nullptr;
};

// The table is read under SoundRules::kSpec, which refuses a tune without play calls or with an
// init that does not return, and warns about IRQs; the console rules take these, as
// Nsf2FeaturesAndRegionsByRules shows. How much a break matters can depend on the file: a tlbl
// chunk that runs past the end is only warned about in a plain NSF2, but refused when flag $80
// says that the metadata is needed for playback.
TEST(TuneReaderTest, MalformedFilesAreRefusedWarnedOrAccepted) {
  Bytes wav = Text("RIFF") + Times({36}) + Text("WAVEfmt ");
  Bytes nsf_header_only = NsfHeader(Header{});
  // Has the signature but only 100 of the 128 header bytes, so it is refused for its length and
  // not for its signature.
  nsf_header_only.resize(100);
  // Values of several bytes are low byte first: the RATE bytes $1A $41 are $411A = 16666, and mixe
  // takes three bytes a device, so 6, $4C, $04 is device 6 at $044C = 1100. Songs are stored from
  // 0 and reported from 1: plst {2, 7, 0} is warned about as song 8 of 3 and keeps {2, 0}. A time
  // of -1 counts as not given, while 0 is a real length, and a time over the limit is cut to
  // kLongestSongTimeMs.
  const Row rows[] = {
      // Not tunes at all.
      {"text", Text("# chiptape\nA README passed as the tune.\n"), "not an NSF file (no NESM or NSFE signature)", ""},
      {"empty", {}, "not an NSF file (no NESM or NSFE signature)", ""},
      {"wav", wav, "not an NSF file (no NESM or NSFE signature)", ""},
      {"truncated-header", nsf_header_only, "not an NSF file (shorter than 128 bytes)", ""},
      // NSFe structure.
      {"bad-signature", Text("NSFe") + Info() + Data() + End(), "no NESM or NSFE signature", ""},
      {"cut-in-info", Text("NSFE") + Chunk("INFO", {0, 0x80}, 9), "INFO chunk is cut off", ""},
      {"info-empty", Text("NSFE") + Chunk("INFO", {}) + Data() + End(), "INFO chunk holds 0 bytes", ""},
      {"info-short", Text("NSFE") + Chunk("INFO", Bytes(8, 0x80)) + Data() + End(), "holds 8 bytes", ""},
      {"info-9", Text("NSFE") + Info(3, -1) + Data() + End(), "", "",
       [](const TuneRead& r) { EXPECT_EQ(r.info.starting_song, 0u); }},
      {"info-long", Text("NSFE") + Chunk("INFO", InfoData(0x8000, 0x8000, 0x8001, 3, 2) + Bytes{7, 7}) + Data() + End(),
       "", "", [](const TuneRead& r) { EXPECT_EQ(r.info.starting_song, 2u); }},
      {"no-info", Text("NSFE") + Data() + End(), "not an NSF file (no INFO chunk)", ""},
      {"no-data", Text("NSFE") + Info() + End(), "not an NSF file (no DATA chunk)", ""},
      {"data-before-info", Text("NSFE") + Data() + Info() + End(), "DATA chunk comes before INFO", ""},
      {"two-info", Text("NSFE") + Info() + Info() + Data() + End(), "two INFO chunks", ""},
      {"two-data", After({Data(), End()}), "two DATA chunks", ""},
      {"data-past-eof", Text("NSFE") + Info() + Chunk("DATA", kProgram, 3), "DATA chunk runs past the end", ""},
      {"chunk-past-eof", After({Chunk("tlbl", Strings({"a"}), 40)}), "", "whose length (40) runs past the end"},
      {"chunk-len-huge", After({Chunk("tlbl", {}, 0xFFFFFFF8u)}), "", "runs past the end of the file"},
      {"stray-tail", After({Bytes{1, 2, 3, 4, 5}}), "", "5 stray bytes"},
      {"no-nend", After({}), "", "no NEND chunk"},
      {"after-nend", After({End(), Chunk("ZZZZ", {1}), Bytes{9, 9}}), "", ""},
      {"nend-with-data", After({Chunk("NEND", {1, 2, 3, 4})}), "", ""},
      {"unknown-mandatory", After({Chunk("FOOB", {}), End()}), "the file needs chunk 'FOOB'", ""},
      {"unknown-optional", After({Chunk("foob", {1, 2}), End()}), "", ""},
      {"songs-0", Text("NSFE") + Info(0) + Data() + End(), "", "says it has 0 songs; it is taken as 1",
       [](const TuneRead& r) { EXPECT_EQ(r.info.songs.size(), 1u); }},
      {"songs-255", Text("NSFE") + Info(255) + Data() + Chunk("tlbl", Strings({"a", "b"})) + End(), "", "",
       [](const TuneRead& r) {
         // Two names for 255 songs bring no warning; the songs past the end of the list have an
         // empty name.
         EXPECT_EQ(r.info.songs.size(), 255u);
         EXPECT_EQ(r.info.songs[1].name, "b");
         EXPECT_EQ(r.info.songs[2].name, "");
       }},
      {"start-past-end", Text("NSFE") + Info(3, 5) + Data() + End(), "", "starts at song 6 of 3",
       [](const TuneRead& r) { EXPECT_EQ(r.info.starting_song, 0u); }},
      {"bank-short", After({Chunk("BANK", {0, 1, 2}), End()}), "", "asks for bank 2 at start, past the end",
       [](const TuneRead& r) { EXPECT_EQ(r.image[kNsfBankInit + 2], 2); }},
      {"bank-long", Text("NSFE") + Info() + Chunk("BANK", Bytes(10, 0)) + Data() + End(), "", "",
       [](const TuneRead& r) { EXPECT_FALSE(r.info.Banked()); }},
      {"rate-2", After({Chunk("RATE", {0x1A, 0x41}), End()}), "", "",
       [](const TuneRead& r) { EXPECT_EQ(r.info.ntsc_period, 0x411A); EXPECT_EQ(r.info.pal_period, 19997); }},
      {"rate-odd", After({Chunk("RATE", {0x1A, 0x41, 7}), End()}), "", "RATE chunk of odd length 3"},
      {"rate-zero", After({Chunk("RATE", {0, 0, 0x20, 0x4E}), End()}), "", "a period of 0",
       [](const TuneRead& r) { EXPECT_EQ(r.info.ntsc_period, 16639); EXPECT_EQ(r.info.pal_period, 20000); }},
      {"vrc7-bad-variant", After({Chunk("VRC7", {2}), End()}), "VRC7 chunk cannot be read (variant 2, 1 bytes)", ""},
      {"regn-empty", Text("NSFE") + Info(3, 0, 2) + Data() + Chunk("regn", {0}) + End(), "", "regn chunk naming no region",
       [](const TuneRead& r) { EXPECT_EQ(r.info.regions, kRegionNtsc | kRegionPal) << "INFO's region byte"; }},
      {"mixe-bad-device", After({Chunk("mixe", {8, 0, 0, 6, 0x4C, 0x04}), End()}), "", "device above 7",
       [](const TuneRead& r) { ASSERT_EQ(r.info.mix.size(), 1u); EXPECT_EQ(r.info.mix[0].millibels, 1100); }},
      {"tlbl-few", After({Chunk("tlbl", Strings({"one"})), End()}), "", ""},
      {"tlbl-many", After({Chunk("tlbl", Strings({"1", "2", "3", "4", "5"})), End()}), "", ""},
      {"tlbl-no-nul", After({Chunk("tlbl", Text(std::string("one\0two", 7))), End()}), "", "tlbl chunk whose last string has no NUL",
       [](const TuneRead& r) { EXPECT_EQ(r.info.songs[1].name, "two"); }},
      {"text-no-nul", After({Chunk("text", Text("line 1\r\nline 2")), End()}), "", "text chunk without its closing NUL",
       [](const TuneRead& r) { EXPECT_EQ(r.info.text, "line 1\r\nline 2"); }},
      {"auth-partial", After({Chunk("auth", Strings({"Game", "<?>"})), End()}), "", "",
       [](const TuneRead& r) {
         EXPECT_EQ(r.info.title, "Game");
         EXPECT_EQ(r.info.artist, "") << "the filler is no artist";
         EXPECT_EQ(r.info.ripper, "");
       }},
      {"time-odd-length", After({Chunk("time", Times({1000}) + Bytes{1, 2}), End()}), "", "time chunk of 6 bytes",
       [](const TuneRead& r) { EXPECT_EQ(r.info.songs[0].length_ms, 1000); EXPECT_FALSE(r.info.songs[1].length_ms); }},
      {"fade-odd-length", After({Chunk("fade", Bytes{1}), End()}), "", "fade chunk of 1 bytes"},
      {"time-few", After({Chunk("time", Times({5000})), End()}), "", "",
       [](const TuneRead& r) { EXPECT_FALSE(r.info.songs[2].length_ms); }},
      {"time-many", After({Chunk("time", Times({1, 2, 3, 4, 5})), End()}), "", ""},
      {"time-negative", After({Chunk("time", Times({-1, -5})), Chunk("fade", Times({-1})), End()}), "", "",
       [](const TuneRead& r) { EXPECT_FALSE(r.info.songs[0].length_ms); EXPECT_FALSE(r.info.songs[0].fade_ms); }},
      {"time-zero", After({Chunk("time", Times({0})), Chunk("fade", Times({0})), End()}), "", "",
       [](const TuneRead& r) { EXPECT_EQ(r.info.songs[0].length_ms, 0); EXPECT_EQ(r.info.songs[0].fade_ms, 0); }},
      {"time-huge", After({Chunk("time", Times({0x7FFFFFFF})), End()}), "", "over 3 hours",
       [](const TuneRead& r) { EXPECT_EQ(r.info.songs[0].length_ms, kLongestSongTimeMs); }},
      {"plst-bad-song", After({Chunk("plst", {2, 7, 0}), End()}), "", "plst chunk naming songs the tune does not have (8 of 3)",
       [](const TuneRead& r) { EXPECT_EQ(r.info.playlist, (std::vector<uint8_t>{2, 0})); }},
      {"psfx-bad-song", After({Chunk("psfx", {1, 3}), End()}), "", "psfx chunk naming songs",
       [](const TuneRead& r) { EXPECT_TRUE(r.info.songs[1].sound_effect); EXPECT_FALSE(r.info.songs[0].sound_effect); }},
      {"plst-empty", After({Chunk("plst", {}), End()}), "", "empty plst chunk",
       [](const TuneRead& r) { EXPECT_TRUE(r.info.playlist.empty()); }},
      // NSF2.
      {"nsf2-length-past-eof", Nsf2(0, {}, 50), "", "NSF2 program length (50) past the end",
       [](const TuneRead& r) { EXPECT_EQ(r.image.size(), 130u); }},
      {"nsf2-length-past-eof-mandatory", Nsf2(0x80, {}, 50), "NSF2 program length (50) runs past the end", ""},
      {"nsf2-zero-length", Nsf2(0, Chunk("tlbl", Strings({"x"})) + End(), 0), "", "",
       [](const TuneRead& r) {
         // A length of 0 means that the program runs to the end of the file. Added to the 130
         // bytes are the tlbl chunk, which is 8 bytes of length and name plus 2 for "x" and its
         // NUL, and the empty NEND chunk of 8. None of it is read as metadata, so song 0 stays
         // without a name.
         EXPECT_EQ(r.image.size(), 130u + 8 + 2 + 8) << "the chunks are program data";
         EXPECT_EQ(r.info.songs[0].name, "");
       }},
      {"nsf2-meta", Nsf2(0, Chunk("tlbl", Strings({"x"})) + End()), "", "",
       [](const TuneRead& r) {
         EXPECT_EQ(r.image.size(), 130u) << "the metadata is past the end of the data";
         // The same chunks as in nsf2-zero-length, but here the header gives the true length of 2,
         // so they are read as metadata.
         EXPECT_EQ(r.info.songs[0].name, "x");
       }},
      {"nsf2-meta-cut", Nsf2(0, Chunk("tlbl", Strings({"x"}), 30)), "", "runs past the end of the file"},
      {"nsf2-meta-cut-mandatory", Nsf2(0x80, Chunk("tlbl", Strings({"x"}), 30)), "needed for playback, is broken", ""},
      {"nsf2-meta-garbage", Nsf2(0, Bytes{0xDE, 0xAD, 0xBE, 0xEF, 'x', 'y', 'z', 'w', 1}), "", "runs past the end"},
      {"nsf2-info-chunk", Nsf2(0, Info() + End()), "", "INFO chunk in its NSF2 metadata; the header is used"},
      {"nsf2-unknown-mandatory", Nsf2(0x80, Chunk("FOOB", {}) + End()), "the file needs chunk 'FOOB'", ""},
      {"nsf2-unknown-mandatory-unflagged", Nsf2(0, Chunk("FOOB", {}) + End()), "", "chunk 'FOOB' in its NSF2 metadata"},
      {"nsf2-flags-in-v1", NsfHeader(Header{1, 3, 1, 0x8000, 0x8000, 0x8001, "", "", "", 16639, 19997, {}, 0, 0, 0xE0, 2}) +
                               kProgram + Chunk("FOOB", {}),
       "", "", [](const TuneRead& r) {
         // In a version 1 file the flag byte $E0 and the length 2 mean nothing, so the FOOB chunk
         // is 8 more bytes of program and does not lead to a refusal.
         EXPECT_EQ(r.image.size(), 130u + 8) << "everything after the header is program data";
         EXPECT_FALSE(r.info.nsf2_flags);
       }},
      {"nsf2-reserved-bits", Nsf2(0x05, End()), "", "reserved NSF2 flag bits"},
      {"nsf2-irq", Nsf2(0x10, End()), "", "uses IRQs"},
      {"nsf2-noreturn-init", Nsf2(0x20, End()), "init routine that does not return", ""},
      {"nsf2-no-play", Nsf2(0x40, End()), "play routine never be called", ""},
      {"nsfe-nsf2-chunk-no-play", After({Chunk("NSF2", {0x40}), End()}), "play routine never be called", ""},
      // What chiptape plays differently from what the file asks.
      {"pal-flag", Text("NSFE") + Info(3, 0, 1) + Data() + End(), "", "is a tune for PAL"},
      {"regn-prefers-pal", After({Chunk("regn", {3, 1}), End()}), "", "is a tune for PAL"},
      {"regn-dual-prefers-ntsc", Text("NSFE") + Info(3, 0, 2) + Data() + Chunk("regn", {3, 0}) + End(), "", ""},
      {"expansion", Text("NSFE") + Chunk("INFO", InfoData(0x8000, 0x8000, 0x8001, 1, 0, 0, 0x21)) + Data() + End(), "",
       "names expansion sound (VRC6, Sunsoft 5B)"},
      {"init-outside-data", Text("NSFE") + Chunk("INFO", InfoData(0x8000, 0x9000, 0x8001, 1)) + Data() + End(), "",
       "init address $9000 outside the loaded program data"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TuneRead read = ReadTuneUnder(row.bytes, SoundRules::kSpec);
    if (*row.refusal != '\0') {
      EXPECT_NE(read.refusal.find(row.refusal), std::string::npos) << read.refusal;
      continue;
    }
    // ASSERT leaves the whole test, so after a failure here the later rows are not tried. The
    // checks below index into the image and the songs and need a tune that was read.
    ASSERT_TRUE(read.ok()) << read.refusal;
    if (*row.warning == '\0') {
      EXPECT_TRUE(read.info.warnings.empty()) << read.info.warnings[0];
    } else {
      // Fails with none or with several. With several, the message shows warnings[1], which exists
      // because the count is then at least 2.
      ASSERT_EQ(read.info.warnings.size(), 1u) << (read.info.warnings.empty() ? "" : read.info.warnings[1]);
      EXPECT_NE(read.info.warnings[0].find(row.warning), std::string::npos) << read.info.warnings[0];
    }
    // What it plays: the program at $8000 of an NSF image.
    ASSERT_GE(read.image.size(), kNsfHeaderSize + kProgram.size());
    // Whatever form the file had, the image starts as an NSF does, so an NSFe must have been given
    // an NSF header in front of its data.
    EXPECT_EQ(Bytes(read.image.begin(), read.image.begin() + 5), Text("NESM\x1A"));
    EXPECT_EQ(read.image[kNsfHeaderSize], 0x60);
    if (row.check) row.check(read);
  }
}

// What a fresh machine's memory holds after loading an image: the bank map,
// the bytes it shows and the driver's addresses.
struct LoadedMemory {
  // One offset for each address from $8000 to $FFFF, 32768 in all, so two images match only if
  // every address shows the same place in the bank bytes.
  std::vector<uint32_t> map;
  std::vector<uint8_t> bytes;
  DriverStubBytes stub;
  uint8_t starting_song;
};
// Builds its own NsfMemory each time, so nothing left from an image loaded before can make two
// results agree. The driver addresses are installed after loading because they are taken from the
// memory that now holds the tune.
LoadedMemory Load(const Bytes& image) {
  auto memory = std::make_unique<NsfMemory>();
  // EXPECT and not ASSERT: gtest's ASSERT returns without a value, which does not compile in a
  // function that has to return one.
  EXPECT_TRUE(LoadNsfBytes(*memory, image).ok());
  InstallDriverAddresses(*memory);
  std::vector<uint32_t> map;
  // The counter is 32 bits wide so that it can pass $FFFF and end the loop; a 16-bit one would
  // wrap to 0 and go on forever.
  for (uint32_t a = 0x8000; a <= 0xFFFF; ++a) map.push_back(BankMapOffset(*memory, a));
  return LoadedMemory{map,
                      std::vector<uint8_t>(memory->bank_bytes.begin(), memory->bank_bytes.end()), memory->stub,
                      StartingSongOf(memory->image.header)};
}

// What only the default rules refuse or warn about: the console rules run an
// init that never returns, a tune never called for play and its IRQs, and
// call play at the tune's own rate.
TEST(TuneReaderTest, Nsf2FeaturesAndRegionsByRules) {
  const struct {
    const char* name;
    Bytes bytes;
    const char* refusal;  // under the default rules; "" when read
    const char* warning;  // under the default rules; "" for none
  } rows[] = {
      {"init that never returns", Nsf2(0x20, End()),
       "it asks for an init routine that does not return (NSF2 flag bit 5), which chiptape cannot run", ""},
      {"no play", Nsf2(0x40, End()),
       "it asks that its play routine never be called (NSF2 flag bit 6), which chiptape cannot do", ""},
      {"both, IRQs too", Nsf2(0x70, End()), "init routine that does not return", ""},
      {"no play in an NSFe", After({Chunk("NSF2", {0x40}), End()}), "play routine never be called", ""},
      {"IRQs", Nsf2(0x10, End()), "",
       "uses IRQs (NSF2 flag bit 4), which chiptape does not raise; it may sound wrong"},
      {"PAL", Text("NSFE") + Info(3, 0, 1) + Data() + End(), "",
       "is a tune for PAL; chiptape calls play 61.25 times a second, so it plays about 22 % fast"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TuneRead spec = ReadTuneUnder(row.bytes, SoundRules::kSpec);
    if (*row.refusal != '\0') {
      EXPECT_NE(spec.refusal.find(row.refusal), std::string::npos) << spec.refusal;
    } else {
      ASSERT_TRUE(spec.ok()) << spec.refusal;
      ASSERT_EQ(spec.info.warnings.size(), 1u);
      // The whole sentence is compared here, where a refusal is matched by a part. The PAL figure
      // follows from the rates: a period of 19997 microseconds is about 50 calls a second, and
      // 61.25 / 50 is a little over 1.22, so about 22 % fast.
      EXPECT_EQ(spec.info.warnings[0], row.warning);
    }
    const TuneRead console = ReadTuneUnder(row.bytes, SoundRules::kConsole);
    ASSERT_TRUE(console.ok()) << console.refusal;
    // Rows are told apart by the first letter of their name. Only "PAL" starts with a capital P,
    // so a new row named with one would be held to the PAL expectations here and below.
    if (row.name[0] == 'P') {
      // The region's sentence is the reader's; the programs say it again
      // with the rate they play at (RestateRates).
      EXPECT_EQ(console.info.warnings, spec.info.warnings);
    } else {
      EXPECT_TRUE(console.info.warnings.empty()) << console.info.warnings[0];
    }
    // Present in every row but PAL: an NSF2 has the flags in its header, and the NSFe row carries
    // them in an NSF2 chunk. The PAL row has neither, so its optional is empty.
    EXPECT_EQ(console.info.nsf2_flags.has_value(), row.name[0] != 'P');
    EXPECT_FALSE(console.image.empty());
  }
}

TEST(TuneReaderTest, NsfeAndNsf2SayingWhatAnNsfSaysLoadTheSameMachine) {
  // A banked tune with a pad: two banks of data, bank 1 in window 1.
  Header h;
  // The load address is $123 past a bank boundary, so the data starts after a pad of 291 bytes in
  // its first bank. start counts from 1 in this header: 3 becomes song index 2 below.
  h.songs = 4, h.start = 3, h.load = 0x8123, h.init = 0x8200, h.play = 0x9010;
  h.banks[0] = 0, h.banks[1] = 1, h.banks[7] = 1;
  h.title = "Tune";
  Bytes program(2 * 4096);
  // Since 7 is odd, the low byte runs through all 256 values before it repeats. Data put down
  // without the pad would be 291 bytes off, which is 35 steps of the pattern, and the comparison
  // of bytes would show it.
  for (size_t i = 0; i < program.size(); ++i) program[i] = static_cast<uint8_t>(i * 7 + 1);
  Bytes nsf = NsfHeader(h) + program;
  Bytes names = Chunk("tlbl", Strings({"a", "b", "c", "d"}));
  const Bytes forms[] = {NsfeFromNsf(nsf, {names, Chunk("plst", {3, 1})}), Nsf2FromNsf(nsf, 0, {names})};
  LoadedMemory expected = Load(nsf);
  for (const Bytes& form : forms) {
    TuneRead read = ReadTune(form);
    ASSERT_TRUE(read.ok()) << read.refusal;
    EXPECT_TRUE(read.info.warnings.empty()) << read.info.warnings[0];
    EXPECT_EQ(read.info.songs[3].name, "d");
    EXPECT_EQ(read.info.starting_song, 2u);
    // Compared only from the end of the header, and there it must be exactly the program, with no
    // pad and no metadata chunks. What the header says is tested by loading the image and
    // comparing the memory.
    EXPECT_EQ(Bytes(read.image.begin() + kNsfHeaderSize, read.image.end()), program);
    LoadedMemory got = Load(read.image);
    EXPECT_EQ(got.map, expected.map);
    EXPECT_EQ(got.bytes, expected.bytes);
    EXPECT_EQ(got.stub, expected.stub);
    EXPECT_EQ(got.starting_song, expected.starting_song);
  }
}

TEST(TuneReaderTest, VersionOneKeepsItsHeaderAsTheMachineAlwaysTookIt) {
  // Song count 0, a starting song past it and junk in $7C-$7F: no warning,
  // nothing mended, the whole file is program data.
  Header h;
  // Version 1 gives these fields no meaning. In an NSF2, flags of $60 would ask for an init that
  // does not return and for no play calls, and a length of 1 would end the program after the first
  // of its four bytes.
  h.songs = 0, h.start = 9, h.flags = 0x60, h.length = 1;
  Bytes nsf = NsfHeader(h) + Bytes{0x60, 1, 2, 3};
  TuneRead read = ReadTune(nsf);
  ASSERT_TRUE(read.ok()) << read.refusal;
  EXPECT_TRUE(read.info.warnings.empty()) << read.info.warnings[0];
  EXPECT_EQ(read.info.song_count, 0u);
  // Counted from 0, so 9 becomes 8, and it is left there although the tune claims no songs; an
  // NSFe in the same state is mended with a warning.
  EXPECT_EQ(read.info.starting_song, 8u);
  EXPECT_EQ(read.image, nsf);
}

TEST(TuneReaderTest, Nsf2MetadataOverridesTheHeaderStrings) {
  Header h;
  h.version = 2, h.songs = 2, h.title = "HEADER TITLE", h.artist = "Header";
  h.length = 1;
  // 40 letters do not fit the 32 bytes an NSF header has for a title, so the full string can only
  // come from the auth chunk.
  Bytes long_title(40, 'L');
  Bytes file = NsfHeader(h) + Bytes{0x60} +
               Chunk("auth", Text(std::string(long_title.begin(), long_title.end())) + Bytes{0} + Strings({"", "(c)", "Rip"})) +
               Chunk("time", Times({90000, 1500})) + Chunk("fade", Times({2000})) + Chunk("taut", Strings({"", "Guest"})) +
               Chunk("psfx", {1}) + End();
  TuneRead read = ReadTune(file);
  ASSERT_TRUE(read.ok()) << read.refusal;
  EXPECT_EQ(read.info.title, std::string(40, 'L'));
  EXPECT_EQ(read.info.artist, "Header") << "an empty auth string keeps the header's";
  EXPECT_EQ(read.info.copyright, "(c)");
  EXPECT_EQ(read.info.ripper, "Rip");
  EXPECT_EQ(read.info.songs[0].length_ms, 90000);
  EXPECT_EQ(read.info.songs[0].fade_ms, 2000);
  // The fade chunk has one value for two songs, so the second has no fade, which is not the same
  // as a fade of 0.
  EXPECT_FALSE(read.info.songs[1].fade_ms);
  EXPECT_EQ(read.info.songs[1].author, "Guest");
  EXPECT_TRUE(read.info.songs[1].sound_effect);
  // An optional equals 0 only if it holds a value, so this also tests that the flags were read at
  // all.
  EXPECT_EQ(read.info.nsf2_flags, 0);
}

// An encoding is taken only if the whole string fits it. "Caf\xE9" is not UTF-8, and in code page
// 932 $E9 begins a two-byte character whose second byte is missing, so it is read as 1252. $C0 $AF
// is refused as UTF-8 for being longer than needed, but each byte is a single katakana in 932, so
// 1252 is not reached.
TEST(TextDecodingTest, Utf8ElseCodePage932ElseCodePage1252) {
  const struct { std::string in, out; } cases[] = {
      {"plain", "plain"},
      {"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"},  // UTF-8 テスト
      {"\x83\x65\x83\x58\x83\x67", "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"},              // CP932 テスト
      {"Caf\xE9", "Caf\xC3\xA9"},                                                          // CP1252 é
      {"\x80 \x81", "\xE2\x82\xAC \xC2\x81"},  // 1252's euro, and a byte it leaves unassigned
      {"\xC0\xAF", "\xEF\xBE\x80\xEF\xBD\xAF"},  // an overlong '/' is not UTF-8: two katakana
  };
  for (const auto& c : cases) {
    std::string out = DecodeText(c.in);
    EXPECT_EQ(out, c.out) << c.in;
    EXPECT_TRUE(IsValidUtf8(out));
  }
  // "<?>" and a lone "?" are fillers for an unknown value, and blanks around them do not matter; a
  // "?" that is part of a longer name stays.
  EXPECT_EQ(DecodeLabel(" <?> "), "");
  EXPECT_EQ(DecodeLabel("?"), "");
  EXPECT_EQ(DecodeLabel("Who?"), "Who?");
}

}  // namespace
