// The --info report: header fields in words, including the ones the player
// ignores, and text fields that cannot upset a terminal.
#include <gtest/gtest.h>

#include <cstring>

#include "render/nsf_info.h"

namespace {

// Matches whole lines, so "songs:           1" is not found in a line that says 12. The newline
// put in front lets the report's first line match too; the last one must end in a newline of its
// own.
bool HasLine(const std::string& report, const std::string& line) {
  return ("\n" + report).find("\n" + line + "\n") != std::string::npos;
}

TEST(NsfInfoTest, DescribesABankedPalFile) {
  uint8_t h[kNsfHeaderSize] = {'N', 'E', 'S', 'M', 0x1A, 1, 12, 3, 0x00, 0x8A, 0x34, 0x92, 0x00, 0xF0};
  // With no NUL to end it, the title must be cut at 32 bytes, or the artist's text would run on
  // behind it.
  std::memset(h + 14, 'T', 32);               // a title that fills its field, no NUL
  // Seven characters and the closing NUL. The tab and the escape byte each come out as "?", while
  // the printable "[2J" stays as it is.
  std::memcpy(h + 46, "A\tB\x1b[2J", 8);       // control bytes in the artist
  const uint8_t banks[8] = {0, 1, 2, 3, 4, 5, 6, 0x17};
  std::memcpy(h + kNsfBankInit, banks, 8);
  // Low byte first again: 0x4E20 is 20000. That would be 50 calls a second, yet the report must
  // also give the 61.25 at which the tune is really played.
  h[120] = 0x20, h[121] = 0x4E;                // 20000 us
  h[122] = 1;
  std::string report = FormatNsfInfo("x.nsf", h);
  EXPECT_TRUE(HasLine(report, "title:           " + std::string(32, 'T'))) << report;
  EXPECT_TRUE(HasLine(report, "artist:          A?B?[2J")) << report;
  EXPECT_TRUE(HasLine(report, "copyright:       ")) << report;
  EXPECT_TRUE(HasLine(report, "songs:           12")) << report;
  EXPECT_TRUE(HasLine(report, "starting song:   3")) << report;
  EXPECT_TRUE(HasLine(report, "load address:    $8A00")) << report;
  EXPECT_TRUE(HasLine(report, "init address:    $9234")) << report;
  EXPECT_TRUE(HasLine(report, "play address:    $F000")) << report;
  EXPECT_TRUE(HasLine(report, "banked:          yes")) << report;
  EXPECT_TRUE(HasLine(report, "bank-init bytes: 00 01 02 03 04 05 06 17")) << report;
  EXPECT_TRUE(HasLine(report, "video:           PAL")) << report;
  EXPECT_TRUE(HasLine(report, "play speed:      20000 us in the header; played 61.25 times a second")) << report;
  EXPECT_TRUE(HasLine(report, "expansion sound: none")) << report;
  EXPECT_TRUE(HasLine(report, "format:          NSF version 1")) << report;
}

TEST(NsfInfoTest, ExpansionChipsAndAMissingSignature) {
  EXPECT_EQ(ExpansionSoundNames(0), "");
  EXPECT_EQ(ExpansionSoundNames(0x01), "VRC6");
  // Each bit is one chip, named from the lowest bit up: 0x3C is 0x04 + 0x08 + 0x10 + 0x20, hence
  // four names.
  EXPECT_EQ(ExpansionSoundNames(0x3C), "FDS, MMC5, Namco 163, Sunsoft 5B");
  // All zero: no signature, and no bank byte set, which is what makes the report say "banked: no".
  uint8_t h[kNsfHeaderSize] = {};
  h[122] = 2;
  h[123] = 0x02;
  std::string report = FormatNsfInfo("y.nsf", h);
  EXPECT_TRUE(HasLine(report, "format:          no NESM signature (played all the same)")) << report;
  EXPECT_TRUE(HasLine(report, "video:           NTSC and PAL")) << report;
  EXPECT_TRUE(HasLine(report, "expansion sound: VRC7")) << report;
  EXPECT_TRUE(HasLine(report, "banked:          no")) << report;
}

}  // namespace
