// The expansion chips together: the addresses each decodes (exactly the
// registers, so that several chips map side by side), writes elsewhere
// leaving a chip alone, and the tables of voices and levels.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "chips/chip_table.h"
#include "chips/fds.h"
#include "chips/mmc5.h"
#include "chips/n163.h"
#include "chips/sunsoft5b.h"
#include "chips/vrc6.h"
#include "chips/vrc7.h"

namespace {

using namespace chiptape;

// Both ends are inclusive, so a single register is a range whose first equals its last.
struct Range {
  uint32_t first, last;
};

// Pairs a chip's own decode functions with the ranges they must match, written out by hand so that
// a slip on either side shows against the other. An empty list, as for the VRC6's reads, means the
// chip must claim no address at all.
struct ChipAddresses {
  const char* name;
  bool (*writes)(uint16_t);
  bool (*reads)(uint16_t);
  std::vector<Range> write_ranges;
  std::vector<Range> read_ranges;
};

// The table is a function-local static, built at the first call and handed out by reference, so
// the sweep can ask for it at each of the 65,536 addresses without rebuilding the vectors.
const std::vector<ChipAddresses>& AllChips() {
  static const std::vector<ChipAddresses> chips = {
      {"VRC6",
       Vrc6Chip::DecodesWrite,
       Vrc6Chip::DecodesRead,
       {{0x9000, 0x9003}, {0xA000, 0xA002}, {0xB000, 0xB002}},
       {}},
      {"VRC7",
       Vrc7Chip::DecodesWrite,
       Vrc7Chip::DecodesRead,
       {{0x9010, 0x9010}, {0x9030, 0x9030}},
       {}},
      {"FDS",
       FdsChip::DecodesWrite,
       FdsChip::DecodesRead,
       {{0x4040, 0x4080}, {0x4082, 0x408A}},
       {{0x4040, 0x407F}, {0x4090, 0x4090}, {0x4092, 0x4092}}},
      {"MMC5",
       Mmc5Chip::DecodesWrite,
       Mmc5Chip::DecodesRead,
       {{0x5000, 0x5007}, {0x5010, 0x5011}, {0x5015, 0x5015}, {0x5205, 0x5206}, {0x5C00, 0x5FF5}},
       {{0x5010, 0x5010}, {0x5015, 0x5015}, {0x5205, 0x5206}, {0x5C00, 0x5FF5}}},
      {"N163",
       N163Chip::DecodesWrite,
       N163Chip::DecodesRead,
       {{0x4800, 0x4800}, {0xF800, 0xF800}},
       {{0x4800, 0x4800}}},
      {"5B",
       Sunsoft5bChip::DecodesWrite,
       Sunsoft5bChip::DecodesRead,
       {{0xC000, 0xC000}, {0xE000, 0xE000}},
       {}},
  };
  return chips;
}

// The ranges may come in any order, as the scan stops at the first one holding the address. An
// empty list falls through to false.
bool InRanges(const std::vector<Range>& ranges, uint32_t address) {
  for (const Range& r : ranges)
    if (address >= r.first && address <= r.last) return true;
  return false;
}

TEST(ChipsTest, EachChipDecodesExactlyItsRegistersAndNoTwoShareAnAddress) {
  // The counter is wider than an address because a uint16_t would wrap from $FFFF to 0 and the
  // loop would never end. The assertions inside end the test at the first bad address rather than
  // reporting thousands.
  for (uint32_t a = 0; a <= 0xFFFF; ++a) {
    int writers = 0;
    for (const ChipAddresses& chip : AllChips()) {
      const bool writes = chip.writes(a), reads = chip.reads(a);
      ASSERT_EQ(writes, InRanges(chip.write_ranges, a)) << chip.name << " write $" << std::hex << a;
      ASSERT_EQ(reads, InRanges(chip.read_ranges, a)) << chip.name << " read $" << std::hex << a;
      // A bool adds 0 or 1, so this counts the chips that take a write here: 1 at $5205 (MMC5
      // alone), 0 at $8000.
      writers += writes;
    }
    ASSERT_LE(writers, 1) << "$" << std::hex << a;
  }
}

// Writes every value to every address the chip does not decode, after a
// few that leave its state far from power-up.
template <class Chip>
void ExpectOtherAddressesIgnored(std::initializer_list<std::pair<uint16_t, uint8_t>> setup) {
  Chip chip;
  // The order of the setup matters for chips with a select port and a data port: the VRC7 must
  // have $20 selected at $9010 before 0x19 arrives at $9030.
  for (const auto& [address, value] : setup) chip.Write(address, value);
  // The whole state is copied here and compared once, after all the stray writes, so a failure
  // tells that some address leaked through but not which one.
  const Chip before = chip;
  for (uint32_t a = 0; a <= 0xFFFF; ++a)
    if (!Chip::DecodesWrite(a))
      for (uint32_t v : {0x00u, 0x5Au, 0xFFu}) chip.Write(a, v);
  EXPECT_TRUE(chip == before);
}

TEST(ChipsTest, WritesToAddressesAChipDoesNotDecodeChangeNothing) {
  ExpectOtherAddressesIgnored<Vrc6Chip>({{0x9000, 0x7F}, {0x9002, 0x8F}});
  ExpectOtherAddressesIgnored<Vrc7Chip>({{0x9010, 0x20}, {0x9030, 0x19}});
  ExpectOtherAddressesIgnored<FdsChip>({{0x4089, 0x80}, {0x4087, 0x80}, {0x4083, 0x04}});
  ExpectOtherAddressesIgnored<Mmc5Chip>({{0x5015, 0x03}, {0x5003, 0xF8}});
  ExpectOtherAddressesIgnored<N163Chip>({{0xF800, 0xC0}, {0x4800, 0x12}});
  ExpectOtherAddressesIgnored<Sunsoft5bChip>({{0xC000, 0x08}, {0xE000, 0x0F}});
}

TEST(ChipsTest, VoiceRowsMatchEachChipsVoices) {
  const struct {
    ExpansionChip chip;
    int voices;
  } cases[] = {
      {ExpansionChip::kVrc6, Vrc6Chip::kVoices},
      {ExpansionChip::kVrc7, Vrc7Chip::kVoices},
      {ExpansionChip::kFds, FdsChip::kVoices},
      {ExpansionChip::kMmc5, Mmc5Chip::kVoices},
      {ExpansionChip::kN163, N163Chip::kVoices},
      {ExpansionChip::kSunsoft5b, Sunsoft5bChip::kVoices},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChipVoiceRows(c.chip).size(), static_cast<size_t>(c.voices)) << ChipRow(c.chip).name;
    EXPECT_EQ(ChipRow(c.chip).voices, c.voices);
  }
  // The voice constants double as indexes into the rows, so reordering a chip's rows without them
  // would fetch another voice's data even though the counts above still agree.
  EXPECT_EQ(ChipVoiceRows(ExpansionChip::kVrc6)[kVrc6Saw].kind, ChipVoiceKind::kVrc6Saw);
  EXPECT_EQ(ChipVoiceRows(ExpansionChip::kMmc5)[kMmc5Pcm].kind, ChipVoiceKind::kMmc5Pcm);
}

// Converts an amplitude ratio, hence 20 and not 10: a gain of 2 is about 6.02 dB. The gain must be
// above 0 for a finite result.
double Db(double gain) { return 20 * std::log10(gain); }

TEST(ChipsTest, FullScaleGainsFollowTheMeasuredLevelsThroughEachChipsLaw) {
  auto row = [](ExpansionChip chip, int voice) { return ChipVoiceRows(chip)[voice]; };
  // Passes the chip's default level from its table row; the last check calls FullScaleGain itself
  // to put another level in its place.
  auto gain = [&](ExpansionChip chip, int voice) {
    return FullScaleGain(row(chip, voice), ChipRow(chip).level_db);
  };
  EXPECT_NEAR(gain(ExpansionChip::kVrc6, 0), 1.0, 1e-12);
  // The saw peaks at 31 on its 5-bit output where a pulse peaks at 15, so its full scale is about
  // 2.07 times the pulse's.
  EXPECT_NEAR(gain(ExpansionChip::kVrc6, kVrc6Saw), 31.0 / 15.0, 1e-12);
  EXPECT_NEAR(Db(gain(ExpansionChip::kVrc7, 3)), 11.0, 1e-9);
  EXPECT_NEAR(Db(gain(ExpansionChip::kFds, 0)), 7.0, 1e-9);
  EXPECT_NEAR(Db(gain(ExpansionChip::kN163, 7)), 18.0, 1e-9);
  EXPECT_EQ(row(ExpansionChip::kMmc5, kMmc5Pcm).reference, LevelReference::kConsoleDac);
  // The 5B's figure is for V 12; the voice's own law takes it to full scale.
  EXPECT_NEAR(Db(gain(ExpansionChip::kSunsoft5b, 0) * SunsoftVolumeGain(12)), -1.3, 1e-9);
  // Going from V 12 to V 15 adds 9 dB, three steps of 3 dB: -1.3 + 9 = 7.7.
  EXPECT_NEAR(Db(gain(ExpansionChip::kSunsoft5b, 0)), 7.7, 1e-9);
  // A mixe chunk's level moves every voice of the chip.
  EXPECT_NEAR(Db(FullScaleGain(row(ExpansionChip::kN163, 0), 11.0)), 11.0, 1e-9);
}

}  // namespace
