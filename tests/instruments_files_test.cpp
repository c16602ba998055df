// The instrument loader on real files: the configuration read from disk, WAV
// names found beside the configuration before the working directory, the
// diagnostics a user sees, and the report of what the set then holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "instruments/instrument_config.h"
#include "instruments/instrument_set.h"
#include "sound/instrument_report.h"
#include "wav_builder.h"

using namespace chiptape;
namespace fs = std::filesystem;

namespace {

// Writes small WAV files and configurations to disk, loads them with LoadInstrumentConfig, and
// compares the set and the diagnostics with exact expected values. Each test starts with a clean
// folder, a default set and an empty diagnostics list; loads within one test share that set, and
// their messages add up in order. The first test carries a good load through to the report, while
// the others cover input that is unreadable or too long.
class InstrumentFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ctest runs each case in its own process, possibly at once: one folder each.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::path(CHIPTAPE_TEST_BINARY_DIR) / "instruments_files" / info->name();
    // A FIFO left by an earlier run would make mkfifo fail, so old contents go first.
    fs::remove_all(root);
    fs::create_directories(root / "set" / "sub");
  }
  // The folder must exist already, since ofstream makes none. Binary mode keeps byte counts exact,
  // and the temporary stream closes at the end of the statement, so a load that follows sees the
  // whole file.
  static void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // Tests tell files apart by their frame count, so files that could be confused need different
  // counts.
  static void WriteTone(const fs::path& path, size_t frames) {
    wav::Bytes data;
    for (size_t i = 0; i < frames; ++i) wav::Put16(data, static_cast<uint32_t>(i));
    const wav::Bytes file = wav::Simple(1, 16, data);
    Write(path, std::string(file.begin(), file.end()));
  }
  fs::path root;
  std::unique_ptr<InstrumentSet> set = std::make_unique<InstrumentSet>();
  std::vector<std::string> diagnostics;
};

TEST_F(InstrumentFilesTest, FindsRelativeNamesBesideTheConfigurationFirst) {
  WriteTone(root / "set" / "organ.wav", 1000);
  WriteTone(root / "set" / "sub" / "lead.wav", 10);
  WriteTone(root / "top.wav", 4);
  // Decoys in the working directory: a file of the set's own name is not
  // used while the set has one; a name only the working directory has is
  // found there.
  WriteTone(root / "organ.wav", 7);
  WriteTone(root / "here.wav", 20);
  const fs::path working = fs::current_path();
  // The working directory belongs to the whole process, so it is put back right after the load.
  fs::current_path(root);
  // Relative on purpose: its "set/" prefix must reappear in the stored file names and in the
  // diagnostic.
  const std::string config = "set/instruments.cfg";
  Write(config, "wave 0 {\n file: organ.wav\n loop_start: 0.25\n}\n"
                "wave 1 { file: sub/lead.wav freq_modifier: 2 }\n"
                "wave 2 { file: " + (root / "top.wav").string() + " }\n"
                "wave 3 { file: missing.wav }\n"
                "wave 5 { file: here.wav }\n"
                "mapping { Noise: 2 }\n");
  LoadInstrumentConfig(config.c_str(), *set, &diagnostics);
  fs::current_path(working);

  // 1000 frames means set/organ.wav was loaded; the decoy would give 7.
  EXPECT_EQ(set->slots[0].frames, 1000u);
  EXPECT_EQ(set->slots[1].frames, 10u);
  EXPECT_EQ(set->slots[2].frames, 4u);
  EXPECT_EQ(set->slots[5].frames, 20u);
  EXPECT_EQ(set->file_names[0], "set/organ.wav");
  EXPECT_EQ(set->file_names[1], "set/sub/lead.wav");
  EXPECT_EQ(set->file_names[2], (root / "top.wav").string());
  EXPECT_EQ(set->file_names[5], "here.wav");
  EXPECT_EQ(set->map[ChannelMapEntry::kNoise], 2);
  EXPECT_EQ(diagnostics, (std::vector<std::string>{
                             config + ": line 7: cannot open set/missing.wav: No such file or directory "
                                      "(nor missing.wav from the working directory)"}));

  const std::string report = FormatInstrumentReport(*set);
  // Each string is searched for separately, so their order is not checked. Slot 0's loop_start of
  // 250 is 0.25 of its 1000 frames.
  const std::vector<std::string> lines = {
      "slot 0: set/organ.wav\n",
      "  frames 1000, sample_start 0, loop_start 250, loop_end 1000, freq_modifier 1, playable\n",
      "  frames 10, sample_start 0, loop_start 2, loop_end 10, freq_modifier 2, playable\n",
      "slot 3: (no file)\n"
      "  frames 0, sample_start 0, loop_start 0, loop_end 0, freq_modifier 2, silent: it holds no sound\n",
      "channel map:\n",
      "  Square0      slot 1\n",
      "  Square3      slot 0\n",
      "  Triangle     slot 3 (silent)\n",
      "  Noise        slot 2\n",
      "  NoiseRandom  slot 4 (played by no voice)\n",
  };
  for (const std::string& line : lines) EXPECT_NE(report.find(line), std::string::npos) << line << report;
  // Slot 4 has no file either, but no voice plays NoiseRandom, so only Triangle is listed.
  EXPECT_EQ(FindSilentVoices(*set), (std::vector<std::string>{
                                    "Triangle plays slot 3, which is silent: it holds no sound"}));
}

TEST_F(InstrumentFilesTest, SaysWhenTheConfigurationCannotBeRead) {
  const std::string missing = (root / "nothing.cfg").string();
  const std::string fifo = (root / "set.fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // No writer ever opens the FIFO: reading it would wait for ever.
  for (const char* path : {missing.c_str(), root.c_str(), fifo.c_str(), static_cast<const char*>(nullptr)}) {
    EXPECT_FALSE(LoadInstrumentConfig(path, *set, &diagnostics).ok());
  }
  // With no list passed, this failure adds nothing to the four messages compared next.
  EXPECT_FALSE(LoadInstrumentConfig("", *set, nullptr).ok());  // no list to fill is fine too
  EXPECT_EQ(diagnostics, (std::vector<std::string>{
                             "cannot open " + missing + ": No such file or directory",
                             "cannot open " + root.string() + ": Is a directory",
                             "cannot open " + fifo + ": not a regular file",
                             "no instrument configuration file given"}));
  // Five failed loads leave the default channel map as it was.
  EXPECT_EQ(std::vector<int32_t>(set->map.slots, set->map.slots + kConsoleMapEntries),
            (std::vector<int32_t>{1, 0, 2, 0, 3, 4, 4}));
}

TEST_F(InstrumentFilesTest, IgnoresWhatLiesPastTheSizeLimit) {
  const std::string config = (root / "big.cfg").string();
  std::string text = "mapping { Noise: 1 }\n";
  // Spaces fill the text to exactly the limit, so the second mapping starts at the first byte past
  // it. Noise is 4 by default, so ending at 1 shows that the first mapping was read and the second
  // was not.
  text.resize(kMaxInstrumentConfigBytes, ' ');
  Write(config, text + "mapping { Noise: 2 }\n");
  LoadInstrumentConfig(config.c_str(), *set, &diagnostics);
  EXPECT_EQ(set->map[ChannelMapEntry::kNoise], 1);
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0], config + ": longer than 1048576 bytes; the rest is ignored");
}

}  // namespace
