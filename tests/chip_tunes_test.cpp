// The expansion chips' test tunes rendered by chiptape-render under the
// console rules with --stems, through a set the kit makes: each voice's stem
// sounds at its chip's pitch for the registers (within 5 cents) from the
// play call that starts its note; and a header naming chips the tune never
// writes changes nothing.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "pitch_measure.h"

namespace {

namespace fs = std::filesystem;
using namespace pitch_measure;

const std::string kTunes = CHIPTAPE_TEST_TUNES_DIR;
constexpr double kNtscHz = 1789773.0;
constexpr double kVrc7ChannelHz = 3579545.0 / 72.0;
// The test tunes' play period (their header's 16639 us).
constexpr double kPlaySeconds = 16639e-6;

int Shell(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path Folder(const std::string& name) {
  const fs::path p = fs::path(CHIPTAPE_TEST_BINARY_DIR) / ("chip_tunes_" + name + "_" + std::to_string(getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A set in tune under the console rules: the kit's pulse and triangle
// slots from its fixtures, which most chip voices fall back to, and slots of
// their own for the VRC6's saw and the VRC7's instrument 3 (tuned as pulses),
// so that both ways of reaching a slot are measured.
// The kit tunes a slot for the default rules, whose voice at register t
// plays period t; the console rules play t + 1, so each pitched slot's
// freq_modifier is scaled by 253 / 254 to put the kit's tuning period of
// 253 in tune there.
const std::string& KitSet() {
  static const std::string set = [] {
    const fs::path out = Folder("set") / "set";
    const std::string fixtures = CHIPTAPE_KIT_FIXTURES;
    EXPECT_EQ(Shell(std::string(CHIPTAPE_KIT) + " -o " + out.string() + " Square=" + fixtures +
                    "/saw220.wav Triangle=" + fixtures + "/square330.wav Noise=" + fixtures + "/noise.wav VRC6Saw=" +
                    fixtures + "/square330.wav VRC7Patch3=" + fixtures + "/tone8bit.wav"),
              0);
    std::istringstream lines(Bytes(out / "set.cfg"));
    std::string text, line;
    bool noise = false;
    while (std::getline(lines, line)) {
      if (line.find("file:") != std::string::npos) noise = line.find("noise") != std::string::npos;
      const size_t key = line.find("freq_modifier: ");
      if (key != std::string::npos && !noise) {
        const double modifier = std::stod(line.substr(key + 15)) * 253.0 / 254.0;
        char value[64];
        std::snprintf(value, sizeof value, "%.9g", modifier);
        line = line.substr(0, key + 15) + value;
      }
      text += line + "\n";
    }
    std::ofstream(out / "console.cfg") << text;
    return (out / "console.cfg").string();
  }();
  return set;
}

struct Note {
  const char* stem;
  double hz;
  double from_s;  // where the note starts: 0 for init, else its play call's time
  double until_s;  // where it ends or its pitch changes
};

struct TuneCase {
  const char* tune;
  std::vector<Note> notes;
};

double Call(int n) { return n * kPlaySeconds; }

TEST(ChipTunes, EachVoiceSoundsAtItsChipsPitchFromItsNoteOn) {
  const std::vector<TuneCase> cases = {
      {"vrc6",
       {{"-vrc6-pulse1", kNtscHz / (16 * 254.0), 0, 2},
        {"-vrc6-pulse2", kNtscHz / (16 * 508.0), Call(30), 2},
        {"-vrc6-saw", kNtscHz / (14 * 578.0), Call(60), 2}}},
      {"vrc7",
       {{"-vrc7-fm1", kVrc7ChannelHz * 290 / (1 << 15), 0, 2},
        {"-vrc7-fm2", kVrc7ChannelHz * 290 / (1 << 16), Call(30), 2}}},
      // The FDS and the Namco 163 play their own waves: no set names one.
      {"fds", {{"-fds", kNtscHz * 1031 / (1 << 22), 0, Call(60)}}},
      {"mmc5",
       {{"-mmc5-pulse1", kNtscHz / (16 * 254.0), 0, 2},
        {"-mmc5-pulse2", kNtscHz / (16 * 508.0), Call(30), 2}}},
      {"n163",
       {{"-n163-8", kNtscHz * 3867 / (15.0 * 65536 * 16), 0, Call(60)},
        {"-n163-7", kNtscHz * 7734 / (15.0 * 65536 * 16 * 2), Call(60), 2}}},
      {"sunsoft5b",
       {{"-5b-a", kNtscHz / (32 * 127.0), 0, 2}, {"-5b-b", kNtscHz / (32 * 254.0), Call(30), 2}}},
      {"two_chips",
       {{"-vrc6-pulse1", kNtscHz / (16 * 254.0), 0, 2},
        {"-n163-8", kNtscHz * 3867 / (15.0 * 65536 * 16), Call(30), 2}}},
  };
  const fs::path out = Folder("stems");
  for (const TuneCase& c : cases) {
    SCOPED_TRACE(c.tune);
    const fs::path wav = out / (std::string(c.tune) + ".wav");
    ASSERT_EQ(Shell(std::string(CHIPTAPE_RENDER) + " -q --sound console -l 2 --stems -o " + wav.string() + " " +
                  kTunes + "/" + c.tune + ".nsf " + KitSet()),
              0);
    for (const Note& note : c.notes) {
      SCOPED_TRACE(note.stem);
      const std::vector<float> x = ReadMono((out / (std::string(c.tune) + note.stem + ".wav")).string());
      ASSERT_GT(x.size(), 80000u);
      const std::optional<size_t> onset = Onset(x);
      ASSERT_TRUE(onset.has_value());
      EXPECT_NEAR(*onset / kRate, note.from_s, 0.005);
      const size_t from = static_cast<size_t>((note.from_s + 0.03) * kRate);
      const size_t count = static_cast<size_t>((note.until_s - note.from_s - 0.03) * kRate) - 4800;
      EXPECT_NEAR(Cents(MeasureHz(x, from, std::min<size_t>(count, 32768)), note.hz), 0, 5);
    }
  }
}

// Channel 8 of the Namco 163 tune shares the chip with channel 7 from play
// call 60: updated half as often, it sounds an octave lower.
TEST(ChipTunes, TheNamco163SharesItsTimeBetweenItsChannels) {
  const fs::path out = Folder("n163");
  ASSERT_EQ(Shell(std::string(CHIPTAPE_RENDER) + " -q --sound console -l 2 --stems -o " + (out / "n.wav").string() +
                " " + kTunes + "/n163.nsf " + KitSet()),
            0);
  const std::vector<float> x = ReadMono((out / "n-n163-8.wav").string());
  const size_t from = static_cast<size_t>((Call(60) + 0.03) * kRate);
  EXPECT_NEAR(Cents(MeasureHz(x, from, 32768), kNtscHz * 3867 / (15.0 * 65536 * 16 * 2)), 0, 5);
}

// The length search under the console rules hears the chips: each tune's
// music loops (its play counter wraps every 256 calls) once its last note
// has started, and not before: the console's own voices are silent
// throughout, so only the chips' state tells the calls apart.
TEST(ChipTunes, TheLengthSearchHearsTheChips) {
  const struct { const char* tune; int intro_calls; } cases[] = {
      {"vrc6", 60}, {"vrc7", 30}, {"fds", 60}, {"mmc5", 30}, {"n163", 60}, {"sunsoft5b", 30}, {"two_chips", 30},
  };
  const fs::path out = Folder("lengths");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tune);
    const fs::path info = out / (std::string(c.tune) + ".txt");
    ASSERT_EQ(std::system((std::string(CHIPTAPE_RENDER) + " --info --length auto --sound console " + kTunes + "/" +
                           c.tune + ".nsf >" + info.string() + " 2>&1")
                              .c_str()),
              0);
    const std::string text = Bytes(info);
    EXPECT_NE(text.find("an exact loop in the machine's state (intro " + std::to_string(c.intro_calls) +
                        " play calls"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("loop 256 play calls"), std::string::npos) << text;
  }
}

// A header that names every chip over a tune that writes none of them: the
// render is the same, byte for byte, under both sets of rules.
TEST(ChipTunes, ChipsNamedButNeverWrittenChangeNothing) {
  const fs::path out = Folder("unwritten");
  std::string tune = Bytes(kTunes + "/linear.nsf");
  ASSERT_GT(tune.size(), 128u);
  tune[0x7B] = 0x3F;
  const fs::path named = out / "named.nsf";
  std::ofstream(named, std::ios::binary) << tune;
  for (const char* rules : {"console", "spec"}) {
    SCOPED_TRACE(rules);
    const std::string common = std::string(CHIPTAPE_RENDER) + " -q --sound " + rules + " -l 3 -o ";
    ASSERT_EQ(Shell(common + (out / "plain.wav").string() + " " + kTunes + "/linear.nsf " + KitSet()), 0);
    ASSERT_EQ(Shell(common + (out / "named.wav").string() + " " + named.string() + " " + KitSet()), 0);
    EXPECT_EQ(Bytes(out / "plain.wav"), Bytes(out / "named.wav"));
  }
}

}  // namespace
