// The dpcm blocks of the instrument configuration (the forms it takes, the
// mistakes it says with their lines, old files unchanged) and the rule that
// picks a recording for a sample start.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "instruments/dpcm_recording.h"
#include "instruments/instrument_config.h"
#include "instruments/instrument_set.h"
#include "wav_builder.h"

using namespace chiptape;
using bytew::operator+;

namespace {

// A 16-bit mono file of n frames at rate whose samples count up from 1.
wav::Bytes Ramp(size_t n, uint32_t rate = 44100) {
  // Frame i holds i + 1, so the first and last values show that a whole file was read and in
  // order: Ramp(100) runs from 1 to 100.
  wav::Bytes data;
  for (size_t i = 0; i < n; ++i) wav::Put16(data, static_cast<uint32_t>(i + 1));
  return wav::Riff(wav::Chunk("fmt ", wav::Format(1, 16, 1, rate)) + wav::Chunk("data", data));
}

// Each test loads a configuration text into a new InstrumentSet and then looks at the set and at
// the messages. The recordings it names come from the table in wav::files, which is shared by all
// tests and so is filled again each time.
class DpcmConfigTest : public ::testing::Test {
 protected:
  // GoogleTest runs this before each test, and the table of mistakes also calls it by hand between
  // its cases, so it has to reset all the state a load can touch: the set, the files and the
  // messages.
  void SetUp() override {
    set = std::make_unique<InstrumentSet>();
    // The two playable files differ in length, 100 frames against 7, so a frame count tells which
    // one was loaded. gone.wav is absent from the table, which is what makes it the missing file
    // in the tests below.
    wav::files = {{"kick.wav", Ramp(100, 22050)},
                  {"snare.wav", Ramp(7)},
                  {"empty.wav", wav::Simple(1, 16, {})},
                  {"text.wav", wav::Bytes{'h', 'i'}}};
    diagnostics.clear();
  }
  // The text goes in as bytes with an explicit size. The name set.cfg is only a label here: it
  // leads the messages the tests compare.
  void Load(const std::string& text) {
    LoadInstrumentConfigBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "set.cfg", "", *set,
                              &diagnostics, wav::FetchFromTable);
  }
  std::unique_ptr<InstrumentSet> set;
  std::vector<std::string> diagnostics;
};

// The three dpcm blocks give their addresses in the three number forms ($, 0x and decimal) and
// their keys in differing order, with a wave block and a mapping around them to show that the
// kinds mix in one file.
TEST_F(DpcmConfigTest, BlocksNameAStartAndTheirRecording) {
  Load("wave 1 { file: snare.wav }\n"
       "dpcm $C000 { file: kick.wav }\n"
       "dpcm 0xffc0 {\n  file: snare.wav\n  length: 4081\n  bank: 255\n  rate: 15\n  volume: 0.5\n}\n"
       "dpcm 49216 { length: $21 bank: 0 rate: any file: kick.wav }\n"
       "mapping { Square0: 1 }\n");
  // The streamed diagnostics[0] is evaluated only when the check fails, and then the list has an
  // element to show.
  EXPECT_TRUE(diagnostics.empty()) << diagnostics[0];
  // This one is an ASSERT because the lines below index up to dpcm[2].
  ASSERT_EQ(set->dpcm.size(), 3u);
  const DpcmRecording& plain = set->dpcm[0];
  EXPECT_EQ(plain.key, (DpcmKey{0xC000, std::nullopt, std::nullopt}));
  EXPECT_FALSE(plain.rate.has_value());
  EXPECT_EQ(plain.volume, 1.0f);
  EXPECT_EQ(plain.sample_rate, 22050u);
  EXPECT_EQ(plain.file_name, "kick.wav");
  EXPECT_EQ(plain.line, 2u);
  EXPECT_EQ(plain.fault, RecordingFault::kNone);
  ASSERT_EQ(plain.frames.size(), 100u);
  EXPECT_EQ(plain.frames[0], 1);
  EXPECT_EQ(plain.frames[99], 100) << "read as signed values, as a slot reads them";
  const DpcmRecording& full = set->dpcm[1];
  // Values at the top of their ranges: $FFC0 is the last start address, 4081 is 16 * 255 + 1, and
  // 255 and 15 are the highest bank and rate index.
  EXPECT_EQ(full.key, (DpcmKey{0xFFC0, 4081, 255}));
  EXPECT_EQ(full.rate, 15);
  EXPECT_EQ(full.volume, 0.5f);
  EXPECT_EQ(full.line, 9u);
  // 49216 is $C000 + 64, so $C040, and $21 is 33, or 16 * 2 + 1. "rate: any" leaves the rate
  // without a value, just as giving no rate does.
  EXPECT_EQ(set->dpcm[2].key, (DpcmKey{0xC040, 33, 0}));
  EXPECT_FALSE(set->dpcm[2].rate.has_value());
  // The blocks beside them mean what they always did.
  EXPECT_EQ(set->slots[1].frames, 7u);
  EXPECT_EQ(set->map[ChannelMapEntry::kSquare0], 1);
}

// Address, length and bank together make the key. The first and third blocks both have $C000 with
// bank 2, whatever order their keys are written in; the second gives no bank, so its key is
// another and it stays. The third takes over index 0 instead of being appended, which leaves two
// blocks.
TEST_F(DpcmConfigTest, ASecondBlockForTheSameKeyTakesThePlaceOfTheFirst) {
  Load("dpcm $C000 { file: kick.wav bank: 2 }\ndpcm $C000 { file: kick.wav }\ndpcm $C000 { bank: 2 file: snare.wav }\n");
  ASSERT_EQ(set->dpcm.size(), 2u);
  EXPECT_EQ(set->dpcm[0].file_name, "snare.wav");
  EXPECT_EQ(diagnostics, (std::vector<std::string>{
                             "set.cfg: line 3: the dpcm block for $C000, bank 2 takes the place of the one closed "
                             "on line 1"}));
}

TEST_F(DpcmConfigTest, MistakesAreSaidWithTheirLine) {
  const struct {
    const char* name;
    std::string config;
    std::vector<std::string> diagnostics;
    // 0 where the mistake costs the block, 1 where a default stands in for the bad value or the
    // block is kept with an unusable file. For the address below $C000, the 1 is the good block
    // that follows the skipped one.
    size_t kept;  // blocks in the set afterwards
  } cases[] = {
      {"an address no sample starts at", "\ndpcm $C001 { file: kick.wav }\n",
       {"set.cfg: line 2: dpcm address \"$C001\" is not a sample's start ($C000 to $FFC0 in steps of $40); the "
        "block is skipped"},
       0},
      {"an address below $C000", "dpcm $8000 { file: kick.wav }\ndpcm $C000 { file: kick.wav }",
       {"set.cfg: line 1: dpcm address \"$8000\" is not a sample's start ($C000 to $FFC0 in steps of $40); the "
        "block is skipped"},
       1},
      {"a length no sample has", "dpcm $C000 {\n file: kick.wav\n length: 16\n}",
       {"set.cfg: line 3: length: 16 is not a sample's length (16 L + 1 bytes: 1, 17, 33, ... 4081); the block "
        "is skipped"},
       0},
      {"a bank past 255", "dpcm $C000 { file: kick.wav bank: 256 }",
       {"set.cfg: line 1: bank: 256 is not a bank 0-255; the block is skipped"}, 0},
      {"a rate past 15", "dpcm $C000 { file: kick.wav rate: 16 }",
       {"set.cfg: line 1: rate: 16 is not a rate index 0-15 or \"any\"; the recording plays at its own pitch"}, 1},
      {"a volume below 0", "dpcm $C000 { file: kick.wav volume: -1 }",
       {"set.cfg: line 1: volume: -1 is not a number 0 or more; 1 is used"}, 1},
      {"an unknown key", "dpcm $C000 {\n file: kick.wav\n loop_end: 1\n}",
       {"set.cfg: line 3: skipped \"loop_end:\" in a dpcm block: not one of its keys",
        "set.cfg: line 3: skipped \"1\" in a dpcm block: not one of its keys"},
       1},
      {"no file", "dpcm $C000 {\n bank: 1\n}",
       {"set.cfg: line 3: the dpcm block for $C000, bank 1 names no file; the block is skipped"}, 0},
      {"a missing file", "dpcm $C000 {\n file: gone.wav\n}",
       {"set.cfg: line 2: cannot open gone.wav: No such file or directory"}, 1},
      {"a file that is no WAV", "dpcm $C000 { file: text.wav }",
       {"set.cfg: line 1: cannot use text.wav: not a RIFF WAVE file"}, 1},
      {"a brace on the address", "dpcm $C000{ file: kick.wav }\ndpcm $C040 { file: kick.wav }\n",
       {"set.cfg: line 1: \"dpcm $C000{\": a \"{\" needs white space before it; everything up to the \"{\" on line "
        "2 is skipped, and the entries after it go to the dpcm block, which is skipped"},
       0},
      {"a block left open", "dpcm $C000 {\n file: kick.wav\n",
       {"set.cfg: line 1: missing \"}\": the dpcm block for $C000 runs to the end of the file and is not loaded"}, 0},
      {"dpcm at the end", "wave 0 { file: kick.wav }\ndpcm",
       {"set.cfg: line 2: \"dpcm\" is not followed by an address and a \"{\" before the end of the file"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // GoogleTest calls SetUp once for the whole test, not once per case. Without this call, blocks
    // and messages of an earlier case could be counted in a later one.
    SetUp();
    Load(c.config);
    // The whole list is compared, so an extra message, a missing one or a changed order fails the
    // case too.
    EXPECT_EQ(diagnostics, c.diagnostics);
    EXPECT_EQ(set->dpcm.size(), c.kept);
  }
}

// Neither block gives a length or a bank, so by key alone each would fit the starts asked for
// below. The -1 therefore comes from the fault, not from the key.
TEST_F(DpcmConfigTest, ABlockWhoseFileCannotBePlayedIsKeptButNeverMatches) {
  Load("dpcm $C000 { file: gone.wav }\ndpcm $C040 { file: empty.wav }\n");
  ASSERT_EQ(set->dpcm.size(), 2u);
  EXPECT_EQ(set->dpcm[0].fault, RecordingFault::kNoFile);
  EXPECT_EQ(set->dpcm[0].file_name, "gone.wav");
  EXPECT_EQ(set->dpcm[1].fault, RecordingFault::kNoSound);
  EXPECT_EQ(FindDpcmRecording(set->dpcm, {0xC000, 1, std::nullopt}), -1);
  EXPECT_EQ(FindDpcmRecording(set->dpcm, {0xC040, 1, std::nullopt}), -1);
}

// A length or bank that a key leaves out fits any start; one that it gives must be equal. Take the
// start $C000, length 17, no bank: keys 2 and 3 want bank 2 and drop out, keys 0 and 1 fit, and 1
// wins because it also gives the length.
TEST(DpcmMatching, TheMostSpecificBlockThatFitsTheStartWins) {
  std::vector<DpcmRecording> recordings(5);
  // The first four keys are the four ways to give or omit length and bank at one address, and the
  // fifth has an address of its own. The expected results below are indexes into this list, so its
  // order matters.
  const DpcmKey keys[] = {{0xC000, std::nullopt, std::nullopt},
                          {0xC000, 17, std::nullopt},
                          {0xC000, std::nullopt, 2},
                          {0xC000, 17, 2},
                          {0xC400, 33, std::nullopt}};
  for (size_t i = 0; i < recordings.size(); ++i) {
    recordings[i].key = keys[i];
    // With no fault on any recording, only the keys decide the match. The frames stay as
    // constructed, since the lookup does not need them.
    recordings[i].fault = RecordingFault::kNone;
  }
  const struct {
    DpcmStartKey start;
    // Index of the winning recording, or -1 when none fits.
    int32_t expected;
  } cases[] = {
      {{0xC000, 33, 1}, 0},             // the address alone fits
      {{0xC000, 17, 1}, 1},             // the length too
      {{0xC000, 33, 2}, 2},             // the bank beats the length it does not give
      {{0xC000, 17, 2}, 3},             // both
      {{0xC000, 17, std::nullopt}, 1},  // no bank: no block with one
      {{0xC400, 33, 5}, 4},
      {{0xC400, 17, 5}, -1},  // its length is another: the decoded level plays
      {{0xC040, 17, 2}, -1},  // no block for the address
  };
  for (const auto& c : cases) {
    // On failure the address is printed in hex and the rest in decimal, with bank -1 standing for
    // a start that has no bank.
    EXPECT_EQ(FindDpcmRecording(recordings, c.start), c.expected)
        << std::hex << c.start.address << std::dec << " " << c.start.length << " bank "
        << (c.start.bank ? int(*c.start.bank) : -1);
  }
}

}  // namespace
