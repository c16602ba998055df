// The --info report: header fields in words, including the ones the player
// ignores, every song's name and length, and text fields that cannot upset
// a terminal; the same as JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstring>

#include "nsf/nsf_image.h"
#include "render/reports/tune_report.h"
#include "playback/play_rate.h"
#include "tune/region_rate.h"
#include "tune/tune_reader.h"
#include "tune/tune_rules.h"

using namespace chiptape;

namespace {

// Matches a whole line, never a part of one. The newline put in front lets the first line match
// too, and the last must end in a newline of its own.
bool HasLine(const std::string& report, const std::string& line) {
  return ("\n" + report).find("\n" + line + "\n") != std::string::npos;
}

// Reads the bytes and builds the play order, collecting the reader's warnings if asked. They begin
// in mid-sentence, so "x " is put in front as the tune's name. The check is an EXPECT because
// ASSERT cannot be used in a function that returns a value.
PlayOrder OrderOf(const std::vector<uint8_t>& bytes, std::vector<std::string>* warnings = nullptr) {
  TuneRead read = ReadTuneUnder(bytes, SoundRules::kSpec);
  EXPECT_TRUE(read.ok()) << read.refusal;
  if (warnings != nullptr) {
    for (const std::string& w : read.info.warnings) warnings->push_back("x " + w);
  }
  return PlayOrder::ForTune(LoadedTune{"x.nsf", read.image, read.info}, true);
}

TEST(TuneReportTest, DescribesABankedPalFile) {
  std::vector<uint8_t> h(kNsfHeaderSize + 8 * 4096, 0);
  // After the signature come version 1, 12 songs and starting song 3, then the load, init and play
  // addresses, low byte first: 0x00, 0x8A is $8A00.
  const uint8_t start[] = {'N', 'E', 'S', 'M', 0x1A, 1, 12, 3, 0x00, 0x8A, 0x34, 0x92, 0x00, 0xF0};
  std::memcpy(h.data(), start, sizeof start);
  // The reader must stop at the field's 32 bytes, or the title would run on into the artist.
  std::memset(&h[14], 'T', 32);                // a title that fills its field, no NUL
  // Eight bytes with the closing NUL. The tab and the escape byte are each shown as "?", so the
  // terminal never sees an escape sequence.
  std::memcpy(&h[46], "A\tB\x1b[2J", 8);        // control bytes in the artist
  const uint8_t banks[8] = {0, 1, 2, 3, 4, 5, 6, 0x07};
  std::memcpy(&h[kNsfBankInit], banks, 8);
  // Low byte first again: 0x4E20 is 20000 microseconds, or 50 calls a second. Played at 61.25
  // calls the tune runs 61.25 / 50 = 1.225 times as fast, the "about 22 %" of the warning.
  h[120] = 0x20, h[121] = 0x4E;                 // 20000 us
  h[122] = 1;
  // One bit for each sound chip: bit 0 is VRC6 and bit 2 is FDS.
  h[123] = 0x05;
  std::vector<std::string> warnings;
  PlayOrder order = OrderOf(h, &warnings);
  std::string report = FormatPlayOrderInfo("x.nsf", order, warnings);
  for (const char* line : {
           "format:          NSF version 1", "artist:          A?B?[2J", "copyright:       ",
           "songs:           12", "starting song:   3", "load address:    $8A00", "init address:    $9234",
           "play address:    $F000", "banked:          yes", "bank-init bytes: 00 01 02 03 04 05 06 07",
           "video:           PAL", "play speed:      20000 us in the header; played 61.25 times a second",
           "expansion sound: VRC6, FDS", "song 12:         (no name), length unknown, fade unknown",
           "warnings:", "  x names expansion sound (VRC6, FDS), which only --sound console plays",
           "  x is a tune for PAL; chiptape calls play 61.25 times a second, so it plays about 22 % fast"}) {
    EXPECT_TRUE(HasLine(report, line)) << line << "\n" << report;
  }
  EXPECT_TRUE(HasLine(report, "title:           " + std::string(32, 'T'))) << report;

  // At its own rate (--tempo header, the console rules) both say the rate
  // used; the warnings as LoadPlayOrder gives them, after the tune's path.
  std::vector<std::string> own = {"x.nsf " + RegionWarning(1, kDefaultCallsPerSecond)};
  // Changes the warnings in place, so it has to run before the report is made from them.
  RestateRates(own, order);
  EXPECT_EQ(own[0], "x.nsf is a tune for PAL; chiptape calls play 50.00 times a second, its own rate");
  report = FormatPlayOrderInfo("x.nsf", order, own, true);
  EXPECT_TRUE(HasLine(report, "play speed:      20000 us in the header; played 50.00 times a second")) << report;
}

TEST(TuneReportTest, DurationsAsMinutesAndSeconds) {
  const struct { int64_t ms; const char* shown; } cases[] = {
      {0, "0:00"}, {5000, "0:05"}, {83450, "1:23.450"}, {3600000, "1:00:00"}, {3723001, "1:02:03.001"}};
  // Milliseconds appear only when they are not zero, and hours only from one hour on, when the
  // minutes get two digits: 3723001 ms is 3600 + 120 + 3.001 s, shown as 1:02:03.001.
  for (const auto& c : cases) EXPECT_EQ(FormatDuration(c.ms), c.shown);
}

TEST(TuneReportTest, JsonCarriesTheSongsAndTheWarnings) {
  std::vector<uint8_t> h(kNsfHeaderSize + 1, 0);
  const uint8_t start[] = {'N', 'E', 'S', 'M', 0x1A, 1, 2, 1, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80};
  std::memcpy(h.data(), start, sizeof start);
  // JSON text is UTF-8, so the single byte E9 must come out as the two bytes C3 A9.
  std::memcpy(&h[14], "Caf\xe9", 4);  // code page 1252
  h[123] = 0x02;
  std::vector<std::string> warnings;
  PlayOrder order = OrderOf(h, &warnings);
  // The parser throws on malformed text, which fails the test, so the report is also checked for
  // being valid JSON.
  auto report = nlohmann::json::parse(FormatPlayOrderJson("x.nsf", order, warnings));
  EXPECT_EQ(report["title"], "Caf\xc3\xa9");
  EXPECT_EQ(report["song_count"], 2);
  EXPECT_EQ(report["songs"].size(), 2u);
  // An unknown length is null, not 0, which would read as an empty song.
  EXPECT_TRUE(report["songs"][1]["length_ms"].is_null());
  EXPECT_EQ(report["expansion_sound"], nlohmann::json::array({"VRC7"}));
  ASSERT_EQ(report["warnings"].size(), 1u);
}

TEST(TuneReportTest, JsonCarriesEachSongsLength) {
  std::vector<uint8_t> h(kNsfHeaderSize + 1, 0);
  const uint8_t start[] = {'N', 'E', 'S', 'M', 0x1A, 1, 2, 1, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80};
  std::memcpy(h.data(), start, sizeof start);
  PlayOrder order = OrderOf(h, nullptr);
  // These numbers agree with the 998820 frames below. At 61.25 calls a second a call lasts 720
  // frames; the intro of 121 calls and two loops of 480 are 1081 calls or 778320 frames, and the
  // fade adds 220500.
  FoundLength near;
  near.rule = LengthRule::kNearLoop;
  near.intro_calls = 121;
  near.loop_calls = 480;
  near.alike = 0.99;
  FoundLength silence;
  silence.rule = LengthRule::kSilence;
  const std::vector<SongFindings> lengths = {
      {1, SongLength{998820, 220500, LengthSource::kNearLoop, near, std::nullopt}, "", std::nullopt},
      {2, SongLength{44100, 220, LengthSource::kSilence, silence, std::nullopt}, "", std::nullopt},
  };
  auto report = nlohmann::json::parse(FormatPlayOrderJson("x.nsf", order, {}, &lengths));
  ASSERT_EQ(report["lengths"].size(), 2u);
  const auto& first = report["lengths"][0];
  EXPECT_EQ(first["song"], 1);
  EXPECT_EQ(first["frames"], 998820);
  // 998820 / 44100 is 22.64898 s, so the milliseconds are rounded and not cut off, which would
  // give 22648.
  EXPECT_EQ(first["ms"], 22649);
  EXPECT_EQ(first["fade_ms"], 5000);
  EXPECT_EQ(first["source"], "near loop");
  EXPECT_EQ(first["rule"], "near loop");
  EXPECT_EQ(first["intro_calls"], 121);
  EXPECT_EQ(first["loop_calls"], 480);
  EXPECT_DOUBLE_EQ(first["alike"].get<double>(), 0.99);
  const auto& second = report["lengths"][1];
  EXPECT_EQ(second["rule"], "silence");
  // A song ended by silence has no loop, so the loop's fields are present but null.
  EXPECT_TRUE(second["intro_calls"].is_null());
  EXPECT_TRUE(second["alike"].is_null());
  // Without --length auto there is no such key.
  EXPECT_FALSE(nlohmann::json::parse(FormatPlayOrderJson("x.nsf", order, {})).contains("lengths"));
}

}  // namespace
