// The instrument configuration loader: block syntax and its odd corners,
// inherited settings and the points they give, the mends (clamping, refused
// map values, skipped unknown words, the end of the file ending a token),
// comments, and the diagnostics, with the mistakes of structure that they
// point out.
#include "instruments/instrument_config.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "instruments/config_numbers.h"
#include "instruments/instrument_set.h"
#include "wav_builder.h"

using namespace chiptape;
using wav::Bytes;
using wav::fetched;
using wav::FetchFromTable;
using wav::files;

namespace {

// A 16-bit mono file of n frames whose samples count up from 1.
Bytes Tone(size_t n) {
  // Each sample holds its index plus one, so a test can tell from a single stored sample which
  // frame of which file it came from. Put16 adds two bytes per frame.
  Bytes data;
  for (size_t i = 0; i < n; ++i) wav::Put16(data, static_cast<uint32_t>(i + 1));
  return wav::Simple(1, 16, data);
}

// Every test starts from a new set, the same three small files and empty logs. The file table and
// the fetch log live in the wav namespace, outside the fixture, so SetUp has to reset them as
// well. Tests that try several configurations call SetUp again between loads, since sounds, map
// entries and diagnostics would otherwise carry over.
class InstrumentConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set = std::make_unique<InstrumentSet>();
    // The whole table is replaced, so a file that a test adds is gone after the next SetUp and
    // must be added after it. The lengths 1000, 10 and 4 differ so that a slot's frame count shows
    // which file it got.
    files = {{"a.wav", Tone(1000)}, {"b.wav", Tone(10)}, {"c.wav", Tone(4)}};
    fetched.clear();
    diagnostics.clear();
  }
  // Runs the loader on text held in memory. "set.cfg" is the name each diagnostic starts with, and
  // FetchFromTable stands in for the disk. The call clears nothing itself: a second Load without
  // SetUp would work on the set that the first one left.
  void Load(const std::string& text) {
    LoadInstrumentConfigBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                              "set.cfg", "", *set, &diagnostics, FetchFromTable);
  }
  // The four numbers in the order the expectations list them: frames, sample_start, loop_start,
  // loop_end. The last three are frame positions, not the fractions written in the file.
  std::vector<uint32_t> Points(int slot) const {
    const WaveSlot& s = set->slots[slot];
    return {s.frames, s.sample_start, s.loop_start, s.loop_end};
  }
  // Copies the console entries alone, in the order Square0 to Square3, Triangle, Noise,
  // NoiseRandom. Expansion entries are not in it and have to be read through the map itself.
  std::vector<int32_t> Map() const {
    return std::vector<int32_t>(set->map.slots, set->map.slots + kConsoleMapEntries);
  }
  std::unique_ptr<InstrumentSet> set;
  std::vector<std::string> diagnostics;
};

TEST_F(InstrumentConfigTest, BankStartsEmptyWithTheDefaultMap) {
  for (int slot = 0; slot < kWaveSlots; ++slot) {
    EXPECT_EQ(Points(slot), (std::vector<uint32_t>{0, 0, 0, 0}));
    EXPECT_FALSE(IsSlotPlayable(*set, slot));
  }
  // With no configuration Square0 plays slot 1, Square1 and Square3 slot 0, Square2 slot 2,
  // Triangle slot 3 and both noise entries slot 4. Later tests rely on these values to show that
  // an entry was left alone.
  EXPECT_EQ(Map(), (std::vector<int32_t>{1, 0, 2, 0, 3, 4, 4}));
}

TEST_F(InstrumentConfigTest, LoadsTheExampleSet) {
  Load(
      "wave 0 {\n    file: a.wav\n    loop_start: 0.25\n}\n"
      "wave 1 {\n    file: b.wav\n    freq_modifier: 2.0\n}\n"
      "wave 2 {\n    file: c.wav\n    loop_start: 0.0\n}\n"
      "mapping {\n    Square0: 0\n    Square1: 1\n    Square2: 1\n    Square3: 1\n"
      "    Triangle: 0\n    Noise: 2\n    NoiseRandom: 2\n}\n");
  // Slot 0 sets loop_start to 0.25, and 0.25 of 1000 frames is 250. It gives no loop_end, so the
  // loop runs to the last frame.
  EXPECT_EQ(Points(0), (std::vector<uint32_t>{1000, 0, 250, 1000}));
  // 0.25 of 10 is 2.5, cut to 2. The fraction is what a block inherits, not the frame position 250
  // worked out for the block before.
  EXPECT_EQ(Points(1), (std::vector<uint32_t>{10, 0, 2, 10})) << "0.25 of 10 inherited";
  EXPECT_EQ(Points(2), (std::vector<uint32_t>{4, 0, 0, 4}));
  EXPECT_EQ(set->slots[0].freq_modifier, 1.0f);
  EXPECT_EQ(set->slots[1].freq_modifier, 2.0f);
  EXPECT_EQ(set->slots[2].freq_modifier, 2.0f) << "inherited from the block before";
  // Samples are stored with 32767 added: the last sample of a.wav is 1000 and is held as 33767.
  EXPECT_EQ(set->slots[0].samples[999], 32767 + 1000);
  EXPECT_EQ(Map(), (std::vector<int32_t>{0, 1, 1, 1, 0, 2, 2}));
  EXPECT_TRUE(diagnostics.empty());
}

TEST_F(InstrumentConfigTest, WaveNumbersNameSlotsByTheirLowThreeBits) {
  // A number outside 0-7 is cut to its low three bits, not refused: 9 is binary 1001 and gives 1,
  // 256 gives 0, and -1 has all bits set and gives 7. 4294967297 is 2^32 + 1 and still gives 1, so
  // the low bits survive a number too wide for 32 bits. A word with no digits reads as 0.
  const struct {
    const char* number;
    int slot;
  } cases[] = {{"9", 1}, {"255", 7}, {"-1", 7}, {"256", 0}, {"4294967297", 1}, {"x", 0}, {"+5", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    SetUp();
    Load(std::string("wave ") + c.number + " {\n file: c.wav\n}\n");
    for (int slot = 0; slot < kWaveSlots; ++slot) {
      // All slots are checked, so a block that also wrote to a second slot would fail here.
      EXPECT_EQ(set->slots[slot].frames, slot == c.slot ? 4u : 0u) << slot;
    }
  }
}

TEST_F(InstrumentConfigTest, BracesFindTheirOwnWay) {
  // "3{" is the number 3; the loader then skips to the next "{", so the
  // following block's entries land in slot 3.
  Load("wave 3{\n file: b.wav\n}\nwave 6 {\n file: c.wav\n}\n");
  EXPECT_EQ(set->slots[3].frames, 4u);
  EXPECT_EQ(set->slots[6].frames, 0u);
  // The first block's entries are passed over in the search for a free-standing "{", so b.wav is
  // never asked for. The words "wave 6" are passed over too, which leaves slot 6 empty.
  EXPECT_EQ(fetched, (std::vector<std::string>{"c.wav"}));

  SetUp();
  // A "{" taken as the wave number reads as 0.
  Load("wave {\n file: b.wav\n}\nwave 6 {\n file: c.wav\n}\n");
  // With the first "{" used up as the number, the search for an opening brace runs on to the one
  // after "wave 6", so the 4 frames of c.wav land in slot 0.
  EXPECT_EQ(set->slots[0].frames, 4u);

  SetUp();
  // "mapping{" is one unknown word; the entries after it are top-level words.
  Load("mapping{\n Square0: 5\n}\n");
  EXPECT_EQ(Map(), (std::vector<int32_t>{1, 0, 2, 0, 3, 4, 4}));

  SetUp();
  // A "}" given as the file name leaves the block open until the next "}".
  Load("wave 2 {\n file: }\n loop_end: 0.5\n}\n");
  // The word after "file:" is taken as the name whatever it is, so "}" is fetched like any other
  // file. The "}" on the last line then closes the block.
  EXPECT_EQ(fetched, (std::vector<std::string>{"}"}));
  EXPECT_EQ(set->slots[2].freq_modifier, 1.0f);
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0], "set.cfg: line 2: cannot open }: No such file or directory");
}

// Each mistake in the file's structure gets one line saying where it is, and
// the bank and the map come out as they always have from such a file.
TEST_F(InstrumentConfigTest, StructuralMistakesAreSaidWithTheirLine) {
  const std::vector<int32_t> kDefaults = {1, 0, 2, 0, 3, 4, 4};
  const std::string kNoBlock = "set.cfg: line 1: no \"wave\", \"dpcm\" or \"mapping\" block in the file; nothing is loaded";
  const struct {
    const char* name;
    std::string config;
    std::vector<std::string> diagnostics;
    std::vector<uint32_t> frames;  // of slots 0-7
    std::vector<int32_t> map;
  } cases[] = {
      {"an empty file", "", {kNoBlock}, {0, 0, 0, 0, 0, 0, 0, 0}, kDefaults},
      {"a text file", "Notes for\nthe set.\n\n",
       {"set.cfg: line 1: skipped \"Notes\" and 3 more words up to line 2 outside any block: only "
        "\"wave\", \"dpcm\" and \"mapping\" start one",
        kNoBlock},
       {0, 0, 0, 0, 0, 0, 0, 0}, kDefaults},
      {"a stray word between blocks", "wave 1 { file: c.wav }\n}\nmapping { Noise: 1 }\n",
       {"set.cfg: line 2: skipped \"}\" outside any block: only \"wave\", \"dpcm\" and \"mapping\" start one"},
       {0, 4, 0, 0, 0, 0, 0, 0}, {1, 0, 2, 0, 3, 1, 4}},
      {"wave N without its brace", "wave 3\n file: c.wav\n}\nwave 6 {\n file: b.wav\n}\n",
       {"set.cfg: line 1: \"wave 3\" is not followed by \"{\"; everything up to the \"{\" on line 4 "
        "is skipped, and the entries after it go to slot 3"},
       {0, 0, 0, 10, 0, 0, 0, 0}, kDefaults},
      {"a brace written on the number", "wave 3{\n file: b.wav\n}\nwave 6 {\n file: c.wav\n}\n",
       {"set.cfg: line 1: \"wave 3{\": a \"{\" needs white space before it; everything up to the "
        "\"{\" on line 4 is skipped, and the entries after it go to slot 3"},
       {0, 0, 0, 4, 0, 0, 0, 0}, kDefaults},
      {"a brace for a number", "wave {\n file: b.wav\n}\n",
       {"set.cfg: line 1: \"wave {\": a \"{\" needs a wave number before it, so it is read as 0; "
        "the rest of the file is skipped",
        kNoBlock},
       {0, 0, 0, 0, 0, 0, 0, 0}, kDefaults},
      {"a wave number that is not one", "\nwave 2x {\n file: c.wav\n}\n",
       {"set.cfg: line 2: wave number \"2x\" is not a whole number; the block loads into slot 2"},
       {0, 0, 4, 0, 0, 0, 0, 0}, kDefaults},
      // Taken by its low three bits, as it always was, and said.
      {"a wave number past the slots", "wave 9 {\n file: c.wav\n}\nwave -2 { file: b.wav }\n",
       {"set.cfg: line 1: wave number 9 is not a slot 0-7; the block loads into slot 1",
        "set.cfg: line 4: wave number -2 is not a slot 0-7; the block loads into slot 6"},
       {0, 4, 0, 0, 0, 0, 10, 0}, kDefaults},
      {"mapping without its brace", "mapping\n Square0: 5\n}\n",
       {"set.cfg: line 1: \"mapping\" is not followed by \"{\"; the rest of the file is skipped",
        kNoBlock},
       {0, 0, 0, 0, 0, 0, 0, 0}, kDefaults},
      {"mapping with the brace on it", "mapping{\n Square0: 5\n}\n",
       {"set.cfg: line 1: skipped \"mapping{\" and 3 more words up to line 3 outside any block: "
        "only \"wave\", \"dpcm\" and \"mapping\" start one (a \"{\" needs white space before it)",
        kNoBlock},
       {0, 0, 0, 0, 0, 0, 0, 0}, kDefaults},
      {"wave at the end", "wave 2 {\n file: c.wav\n}\n\nwave\n",
       {"set.cfg: line 5: \"wave\" is not followed by a number and a \"{\" before the end of the file"},
       {0, 0, 4, 0, 0, 0, 0, 0}, kDefaults},
      {"wave N at the end", "wave 3",
       {"set.cfg: line 1: \"wave 3\" is not followed by \"{\"; the file ends there", kNoBlock},
       {0, 0, 0, 0, 0, 0, 0, 0}, kDefaults},
      {"a wave block left open", "mapping { Noise: 2 }\nwave 4 {\n file: c.wav\n",
       {"set.cfg: line 2: missing \"}\": the wave block for slot 4 runs to the end of the file and is "
        "not loaded"},
       {0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 2, 0, 3, 2, 4}},
      {"a wave block left open after a key", "wave 4 {\n file: c.wav\n loop_end:",
       {"set.cfg: line 1: missing \"}\": the wave block for slot 4 runs to the end of the file and is "
        "not loaded"},
       {0, 0, 0, 0, 0, 0, 0, 0}, kDefaults},
      {"the mapping left open", "wave 1 { file: c.wav }\n\nmapping {\n Square0: 6\n Noise: 7",
       {"set.cfg: line 3: missing \"}\": the mapping block runs to the end of the file; its entries are "
        "taken"},
       {0, 4, 0, 0, 0, 0, 0, 0}, {6, 0, 2, 0, 3, 7, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Load(c.config);
    // The whole list is compared, so an extra, missing or reordered message fails as well as a
    // wrong one.
    EXPECT_EQ(diagnostics, c.diagnostics);
    std::vector<uint32_t> frames;
    // The tables list eight frame counts, so the loop stops at the classic slots and not at
    // kWaveSlots.
    for (int slot = 0; slot < kClassicWaveSlots; ++slot) frames.push_back(set->slots[slot].frames);
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(Map(), c.map);
  }
}

TEST_F(InstrumentConfigTest, PointsAreTruncatedProductsOfTheFractions) {
  // Unset fractions are 0 for sample_start, 0.5 for loop_start and 1 for loop_end, which makes
  // a.wav {1000, 0, 500, 1000}. When a key is repeated the last value counts: 0.3 gives 300, not
  // 100. The long file's points come from the 32768 frames kept, not from its 40000. A loop_start
  // written before "file:" still applies, as the points need the length and are worked out once
  // the file is known.
  const struct {
    const char* config;
    int slot;
    std::vector<uint32_t> points;  // frames, sample_start, loop_start, loop_end
  } cases[] = {
      {"wave 0 { file: a.wav }", 0, {1000, 0, 500, 1000}},
      {"wave 0 { file: b.wav loop_end: 0.7 }", 0, {10, 0, 5, 6}},
      {"wave 0 { file: long.wav }", 0, {32768, 0, 16384, 32768}},
      {"wave 0 { file: a.wav loop_start: 0.5 loop_end: 0.5 }", 0, {1000, 0, 500, 500}},
      {"wave 0 { file: a.wav sample_start: 0.1 sample_start: 0.3 }", 0, {1000, 300, 500, 1000}},
      // Settings carry over; a block without "file:" reads the last file again.
      {"wave 0 { file: b.wav loop_start: 0.25 } wave 4 { sample_start: 0.5 }", 4, {10, 5, 2, 10}},
      {"wave 5 { loop_start: 0.25 file: b.wav loopsample: 0 }", 5, {10, 0, 2, 10}},
      {"wave 5 { loop_start: 0.25 file: b.wav loopsample: 1 }", 5, {10, 0, 2, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    SetUp();
    // Added after SetUp, which has just replaced the table. 80000 bytes of 16-bit mono are 40000
    // frames.
    files["long.wav"] = wav::Simple(1, 16, Bytes(80000, 0));
    Load(std::string(c.config) + "\n");
    EXPECT_EQ(Points(c.slot), c.points);
  }
}

TEST_F(InstrumentConfigTest, AFileLongerThanASlotIsCutAndSaidSo) {
  files["long.wav"] = wav::Simple(1, 16, Bytes(80000, 0));
  Load("wave 0 {\n file: long.wav\n}\n");
  EXPECT_EQ(set->slots[0].frames, kMaxWaveFrames);
  // 40000 frames less the 32768 that fit leaves the 7232 reported as cut.
  EXPECT_EQ(diagnostics, (std::vector<std::string>{
                             "set.cfg: line 2: long.wav holds 40000 frames; a slot holds 32768, so its last 7232 are cut"}));
}

TEST_F(InstrumentConfigTest, ABlockWithoutAFileZeroesThePoints) {
  Load("wave 3 {\n loop_start: 0.1\n}\n");
  // A block without "file:" would read the last file again, but no earlier block has named one, so
  // there is nothing to fetch.
  EXPECT_TRUE(fetched.empty());
  EXPECT_EQ(Points(3), (std::vector<uint32_t>{0, 0, 0, 0}));
  EXPECT_EQ(set->slots[3].freq_modifier, 1.0f);
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0], "set.cfg: line 3: the wave block for slot 3 names no file");
}

TEST_F(InstrumentConfigTest, AFileThatFailsKeepsTheOldSoundButNotItsPoints) {
  files["bad.wav"] = Bytes{'R', 'I', 'F', 'F'};
  Load("wave 1 { file: b.wav }\nwave 1 { file: bad.wav freq_modifier: 0.5 }\n"
       "wave 1 { file: gone.wav }\n");
  // The 10 frames are still those of b.wav. The three points drop to 0, where a successful load
  // would have given 0, 5 and 10.
  EXPECT_EQ(Points(1), (std::vector<uint32_t>{10, 0, 0, 0}));
  EXPECT_EQ(set->slots[1].samples[9], 32767 + 10);
  // The setting from the block with the bad file is kept, and the third block, which gives none,
  // inherits it. The stored file name stays with the sound that is really in the slot.
  EXPECT_EQ(set->slots[1].freq_modifier, 0.5f);
  EXPECT_EQ(set->file_names[1], "b.wav");
  EXPECT_EQ(diagnostics, (std::vector<std::string>{
                             "set.cfg: line 2: cannot use bad.wav: not a RIFF WAVE file",
                             "set.cfg: line 3: cannot open gone.wav: No such file or directory"}));
}

TEST_F(InstrumentConfigTest, ASecondBlockForASlotOverwritesIt) {
  Load("wave 2 { file: a.wav } wave 2 { file: c.wav loop_start: 0 }\n");
  EXPECT_EQ(Points(2), (std::vector<uint32_t>{4, 0, 0, 4}));
  EXPECT_EQ(set->slots[2].samples[0], 32768);
  EXPECT_EQ(set->slots[2].samples.held(), 4u) << "the new file's sound replaces the old one whole";
  // Reading past the held samples gives 0. Had the longer a.wav been left underneath, this would
  // be its fifth sample, 32767 + 5.
  EXPECT_EQ(set->slots[2].samples[4], 0);
  EXPECT_EQ(set->file_names[2], "c.wav");
}

TEST_F(InstrumentConfigTest, TokensOf256CharactersEndTheLoad) {
  // 255 characters is the longest word accepted; the second half of the test uses 256, one more,
  // to fix the limit from both sides.
  const std::string name255(255, 'n');
  files[name255] = Tone(4);
  Load("wave 1 { file: " + name255 + " }\n");
  EXPECT_EQ(set->slots[1].frames, 4u) << "255 characters are accepted";

  SetUp();
  // The long word stands inside the open block for slot 2, with a closed block and a mapping
  // before it and another mapping after it. That shows what is kept, what is dropped and what is
  // never reached.
  Load("wave 1 { file: c.wav }\nmapping { Noise: 1 }\nwave 2 { file: c.wav " +
       std::string(256, 'x') + " }\nmapping { Triangle: 1 }\n");
  EXPECT_EQ(set->slots[1].frames, 4u) << "a block closed before stays";
  EXPECT_EQ(set->slots[2].frames, 0u) << "the open block is not loaded";
  EXPECT_EQ(set->map[ChannelMapEntry::kNoise], 1);
  EXPECT_EQ(set->map[ChannelMapEntry::kTriangle], 3) << "nothing after the long token is read";
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0],
            "set.cfg: line 3: a word of 256 characters or more; the rest of the file is ignored");
}

TEST_F(InstrumentConfigTest, TheEndOfTheFileEndsTheLastToken) {
  // No newline follows the "}", so the brace is a word ended by the end of the text and still has
  // to close the block.
  Load("wave 4 { file: c.wav }");
  EXPECT_EQ(set->slots[4].frames, 4u);

  SetUp();
  Load("mapping {\n Square0: 6\n Noise: 7");
  EXPECT_EQ(set->map[ChannelMapEntry::kSquare0], 6);
  // The 7 is the last byte of the text, and the block has no "}". The entry counts all the same.
  EXPECT_EQ(set->map[ChannelMapEntry::kNoise], 7);

  SetUp();
  Load("wave 4 { file: c.wav\n");
  EXPECT_EQ(set->slots[4].frames, 0u) << "a block the end cuts off loads nothing";
  // The file is not even asked for: fetching waits until the block is closed.
  EXPECT_TRUE(fetched.empty());
}

TEST_F(InstrumentConfigTest, UnknownWordsInBlocksAreSkippedAlone) {
  Load("wave 0 {\n lop_start: 0.1\n File: b.wav\n loop_end: 0.5 file: a.wav\n}\n"
       "mapping {\n Pulse: 3\n Noise: 2\n}\nwave 1 { file: c.wav }\n");
  // The misspelt "lop_start:" changes nothing, so loop_start keeps 0.5 and gives 500. The known
  // keys after the unknown words are still read, and loop_end 0.5 gives 500 too.
  EXPECT_EQ(Points(0), (std::vector<uint32_t>{1000, 0, 500, 500}));
  EXPECT_EQ(set->map[ChannelMapEntry::kNoise], 2);
  EXPECT_EQ(set->slots[1].frames, 4u);
  // An unknown key does not take its value along. The value is then looked at as a key itself and
  // skipped in turn, which is why each mistake gives two messages. "File:" is refused because case
  // counts.
  EXPECT_EQ(diagnostics, (std::vector<std::string>{
                             "set.cfg: line 2: skipped \"lop_start:\" in a wave block: not one of its keys",
                             "set.cfg: line 2: skipped \"0.1\" in a wave block: not one of its keys",
                             "set.cfg: line 3: skipped \"File:\" in a wave block: not one of its keys",
                             "set.cfg: line 3: skipped \"b.wav\" in a wave block: not one of its keys",
                             "set.cfg: line 7: skipped \"Pulse:\" in a mapping block: not one of its keys",
                             "set.cfg: line 7: skipped \"3\" in a mapping block: not one of its keys"}));
}

TEST_F(InstrumentConfigTest, CommentsRunToTheEndOfTheLineWhereAWordOrAKeyWouldStart) {
  files["#1.wav"] = Tone(10);
  // The text holds a "#" in each place that matters: before any block, after an opening brace, as
  // the first letter of a value, after a value, as the first letter of a key, and after a closing
  // brace. Whole blocks are written inside the comments, so that reading one by mistake would fill
  // slot 2 or 3.
  Load("# a set tuned for the console rules: wave 2 { file: a.wav }\n"
       "wave 0 { # file: b.wav\n file: #1.wav # the value is a name, this is not\n"
       " loop_start: 0.5 }\n"
       "mapping { #Noise: 1\n Noise: 0 } # wave 3 {\n"
       "wave 4 { file: c.wav }\n");
  EXPECT_EQ(set->slots[2].frames, 0u);
  EXPECT_EQ(Points(0), (std::vector<uint32_t>{10, 0, 5, 10})) << "a \"#\" starting a value is part of it";
  EXPECT_EQ(set->map[ChannelMapEntry::kNoise], 0);
  EXPECT_EQ(set->slots[3].frames, 0u);
  EXPECT_EQ(set->slots[4].frames, 4u) << "the line after a comment is read";
  // The streamed message is evaluated only if the check fails, and then the list has a first
  // element, so front() is not called on an empty one.
  EXPECT_TRUE(diagnostics.empty()) << diagnostics.front();
}

TEST_F(InstrumentConfigTest, FractionsAreClampedAndBadMapValuesRefused) {
  Load("wave 0 {\n file: a.wav\n sample_start: -0.5\n loop_start: 2\n loop_end: 1e999\n}\n"
       "mapping {\n Square0: 8\n Square1: -1\n Square2: 4294967297\n Square3: 3x\n"
       " Triangle: 07\n}\n");
  // 2 and 1e999 both become 1, and 1 times 1000 frames is 1000. The second reads as infinity and
  // is clamped like any other large value.
  EXPECT_EQ(Points(0), (std::vector<uint32_t>{1000, 0, 1000, 1000}));
  // Map values are not cut to three bits as wave numbers are: 4294967297 is refused, though its
  // low bits would give 1. "3x" is read as 3 without a message, and "07" is 7.
  EXPECT_EQ(Map(), (std::vector<int32_t>{1, 0, 2, 3, 7, 4, 4}));
  EXPECT_EQ(diagnostics,
            (std::vector<std::string>{
                "set.cfg: line 3: sample_start: -0.5 is outside 0..1; 0 is used",
                "set.cfg: line 4: loop_start: 2 is outside 0..1; 1 is used",
                "set.cfg: line 5: loop_end: 1e999 is outside 0..1; 1 is used",
                "set.cfg: line 8: Square0: 8 is not a slot 0-7; the entry keeps 1",
                "set.cfg: line 9: Square1: -1 is not a slot 0-7; the entry keeps 0",
                "set.cfg: line 10: Square2: 4294967297 is not a slot 0-7; the entry keeps 2"}));
}

TEST_F(InstrumentConfigTest, ANonPositiveFreqModifierIsStoredAndReported) {
  Load("wave 0 { file: c.wav freq_modifier: 0 }\n");
  EXPECT_EQ(set->slots[0].freq_modifier, 0.0f);
  // The slot holds 4 frames of sound, yet it does not count as playable, because the factor must
  // be above zero.
  EXPECT_FALSE(IsSlotPlayable(*set, 0));
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0],
            "set.cfg: line 1: freq_modifier: 0 is not a positive number; a slot given it stays silent");
}

TEST_F(InstrumentConfigTest, ABlockNamesItsOwnProgramOrNone) {
  // The second block takes the first one's file and points, but not its
  // program; a bad program is said and names none.
  Load("wave 0 { file: a.wav program: 80 }\nwave 1 { }\nwave 2 { program: 128 }\nwave 3 { program: 0 }\n");
  std::vector<int> expected(kWaveSlots, -1);  // slots past the eight name none either
  expected[0] = 80;
  // 0 is a real program number, so "none" has to be -1 and cannot be tested for as zero.
  expected[3] = 0;
  EXPECT_EQ(std::vector<int>(set->programs.begin(), set->programs.end()), expected);
  EXPECT_EQ(diagnostics, (std::vector<std::string>{
                             "set.cfg: line 3: program: 128 is not a General MIDI program 0-127; the slot names none"}));
}

TEST_F(InstrumentConfigTest, ReadsAnyWhiteSpaceAndNonAsciiNames) {
  // The bytes c3 b6 are one letter in UTF-8. A hex escape in C++ runs on for as long as hex digits
  // follow, so these strings depend on the next letters being r, y and w; an a to f there would
  // join the escape.
  files["\xc3\xb6rgel.wav"] = Tone(4);
  files["x\x01y.wav"] = Tone(10);
  // The byte 02 before "wave" separates words like white space, while the 01 inside the file name
  // is part of the name. Control bytes thus end no word but are dropped between words.
  Load("wave\t0\r\n{\r\n\vfile:\f\xc3\xb6rgel.wav\r\n}\r\n\x02wave 1 { file: x\x01y.wav }");
  EXPECT_EQ(set->slots[0].frames, 4u);
  EXPECT_EQ(set->slots[1].frames, 10u) << "a control byte inside a token belongs to it";
  EXPECT_TRUE(diagnostics.empty());
}

TEST(ConfigNumbersTest, ReadsIntegersFromTheStartOfAToken) {
  const struct {
    const char* token;
    // The value modulo 2^32, also for negative and oversized numbers: -1 gives 0xFFFFFFFF. Wave
    // numbers take their low three bits from a number read this way.
    uint32_t low_bits;
    bool fits;
    int32_t value;
  } cases[] = {
      {"3{", 3, true, 3},         {"x", 0, true, 0},          {"-1", 0xFFFFFFFF, true, -1},
      {"+7", 7, true, 7},         {"-", 0, true, 0},          {"2147483647", 0x7FFFFFFF, true, 2147483647},
      {"-2147483648", 0x80000000, true, INT32_MIN},           {"2147483648", 0x80000000, false, 0},
      // Past 32 bits the low bits still follow the written number.
      {"99999999999999999999", 1661992959u, false, 0},  // (10^20 - 1) mod 2^32
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    const ConfigInteger n = ReadConfigInteger(c.token);
    EXPECT_EQ(n.low_bits, c.low_bits);
    EXPECT_EQ(n.fits, c.fits);
    // When the number does not fit in 32 signed bits there is no value to rely on, so the 0 in
    // those rows is not compared.
    if (c.fits) {
      EXPECT_EQ(n.value, c.value);
    }
  }
}

// Slots past the classic eight are reached only after a "slots:" line; a
// file without one keeps its wave numbers' low three bits and the mapping's
// 0-7, whatever entries it names.
TEST_F(InstrumentConfigTest, ASlotCountReachesSlotsPastTheClassicEight) {
  // A "slots:" line also changes how a bad wave number is treated. Without one, 9 is cut to slot
  // 1; with "slots: 12", 9 is slot 9, and 12 is refused outright, not cut to 4. A count that is
  // refused, or that comes after a block, leaves the file with eight slots and the old cutting.
  const struct {
    const char* name;
    const char* config;
    int loaded_slot;  // the slot c.wav lands in, -1 for none
    int32_t saw_slot;  // VRC6Saw's slot, kUnmapped when not given
    int32_t slot_count;
    std::vector<std::string> diagnostics;
  } cases[] = {
      {"classic", "wave 9 { file: c.wav }\nmapping { VRC6Saw: 5 }\n", 1, 5, 8,
       {"set.cfg: line 1: wave number 9 is not a slot 0-7; the block loads into slot 1"}},
      {"classic refuses 9", "wave 1 { file: c.wav }\nmapping { VRC6Saw: 9 }\n", 1, kUnmapped, 8,
       {"set.cfg: line 2: VRC6Saw: 9 is not a slot 0-7; the entry keeps -1"}},
      {"counted", "slots: 12\nwave 9 { file: c.wav }\nmapping { VRC6Saw: 9 Square0: 11 }\n", 9, 9, 12, {}},
      {"past the count", "slots: 12\nwave 12 { file: c.wav }\n", -1, kUnmapped, 12,
       {"set.cfg: line 2: wave 12 is not a slot 0-11; the block is not loaded"}},
      {"after a block", "wave 9 { file: c.wav }\nslots: 12\n", 1, kUnmapped, 8,
       {"set.cfg: line 1: wave number 9 is not a slot 0-7; the block loads into slot 1",
        "set.cfg: line 2: \"slots:\" after a block is ignored: it belongs before the first one"}},
      {"too many", "slots: 33\nwave 9 { file: c.wav }\n", 1, kUnmapped, 8,
       {"set.cfg: line 1: slots: 33 is not a count 1-32; the file addresses the first 8",
        "set.cfg: line 2: wave number 9 is not a slot 0-7; the block loads into slot 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Load(c.config);
    EXPECT_EQ(diagnostics, c.diagnostics);
    for (int slot = 0; slot < kWaveSlots; ++slot) EXPECT_EQ(set->slots[slot].frames, slot == c.loaded_slot ? 4u : 0u) << slot;
    // The entry is read straight from the map, without its fallback, so one that was not given or
    // was refused shows as kUnmapped.
    EXPECT_EQ(set->map[ChannelMapEntry::kVrc6Saw], c.saw_slot);
    EXPECT_EQ(set->slot_count, c.slot_count);
  }
}

// An expansion entry not given plays its fallback's slot as the map has it
// then; the wavetable chips' entries play the tune's own wave.
TEST_F(InstrumentConfigTest, ExpansionEntriesFallBackToTheirStatedEntries) {
  // Square1 and Square3 are left at their default 0, so the four squares and the triangle give 5,
  // 0, 6, 0 and 7, and the result shows which kind of entry a fallback reached.
  Load("mapping { Square0: 5 Square2: 6 Triangle: 7 N163: 1 }\n");
  const struct {
    ChannelMapEntry entry;
    int32_t slot;
  } cases[] = {
      {ChannelMapEntry::kVrc6Pulse0, 5},     {EntryAfter(ChannelMapEntry::kVrc6Pulse0, 4), 0},
      {EntryAfter(ChannelMapEntry::kVrc6Pulse0, 7), 6}, {ChannelMapEntry::kVrc6Saw, 7},
      {ChannelMapEntry::kMmc5Pulse0, 5},     {EntryAfter(ChannelMapEntry::kMmc5Pulse0, 3), 0},
      {ChannelMapEntry::kSunsoftTone, 6},    {EntryAfter(ChannelMapEntry::kVrc7Patch0, 9), 6},
      {ChannelMapEntry::kN163, 1},           {ChannelMapEntry::kFds, kOwnWave},
  };
  // N163 is given and plays slot 1 like any other entry. The FDS entry is not given, and instead
  // of a console entry's slot it yields kOwnWave.
  for (const auto& c : cases) EXPECT_EQ(SlotOfEntry(set->map, c.entry), c.slot) << EntryName(c.entry);
}

TEST(ConfigNumbersTest, ReadsDecimalRealsRoundedToSinglePrecision) {
  // The longest start of the word that forms a decimal number is used: "1e" and "3e+" drop the
  // unfinished exponent, and "2.5e+1x" is 25. "inf", "nan" and "0x10", which strtof would accept,
  // give 0 here.
  const struct {
    const char* token;
    float value;
  } cases[] = {
      {"0.7", 0.7f},  {".5", 0.5f},   {"5.", 5.0f},     {"-0.25", -0.25f}, {"+1", 1.0f},
      {"1e-1", 0.1f}, {"2.5e+1x", 25.0f}, {"1e", 1.0f}, {"3e+", 3.0f},     {"inf", 0.0f},
      {"nan", 0.0f},  {"0x10", 0.0f}, {".", 0.0f},      {"x", 0.0f},       {"1e-60", 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    // The comparison is exact, so a result one rounding step away from the nearest float fails.
    EXPECT_EQ(ReadConfigReal(c.token), c.value);
  }
  EXPECT_EQ(ReadConfigReal("1e999"), std::numeric_limits<float>::infinity());
  // 1e39 fits a double but is above the largest float, about 3.4e38, so the overflow is judged in
  // single precision, and the sign is kept.
  EXPECT_EQ(ReadConfigReal("-1e39"), -std::numeric_limits<float>::infinity());
  // 0.7 in single precision lies just below it, which is why 10 frames give 6.
  EXPECT_EQ(static_cast<uint32_t>(10.0 * ReadConfigReal("0.7")), 6u);
}

}  // namespace
