// chiptape-kit end to end: sets made from sox's recordings at known pitches
// and from the soundfont, played note by note through chiptape-render on the
// held.nsf test tune, with the pitch of each rendered note measured here by
// autocorrelation (not with the kit's own pitch code).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "instruments/instrument_config.h"
#include "instruments/instrument_set.h"
#include "sets/slot_maker.h"
#include "pitch_measure.h"

using namespace chiptape;

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = CHIPTAPE_KIT_FIXTURES;
const std::string kHeld = std::string(CHIPTAPE_TEST_TUNES_DIR) + "/held.nsf";
constexpr double kClockHz = 236250000.0 / 11.0 / 12.0;

struct Ran {
  int status;
  std::string out;
};

// Runs a shell command line, keeping its standard output.
Ran Shell(const std::string& command) {
  Ran run{-1, ""};
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Kit(const std::string& arguments) { return std::string(CHIPTAPE_KIT) + " " + arguments; }

std::string NewFolder(const std::string& name) {
  const fs::path p = fs::path(CHIPTAPE_TEST_BINARY_DIR) / ("kit_" + name);
  fs::remove_all(p);
  return p.string();
}

// What the kit printed for each map entry: the tuning error at each period.
using Printed = std::map<std::string, std::map<uint32_t, double>>;

Printed ParseReport(const std::string& out) {
  Printed printed;
  std::vector<std::string> entries;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("slot ", 0) == 0) {
      entries.clear();
      const size_t from = line.find(" for ") + 5, to = line.find(", from");
      std::istringstream words(line.substr(from, to - from));
      for (std::string w; words >> w;) entries.push_back(w);
    }
    unsigned period;
    double cents;
    const size_t colon = line.find("): ");
    if (std::sscanf(line.c_str(), "  period %u", &period) == 1 && colon != std::string::npos &&
        std::sscanf(line.c_str() + colon + 3, "%lf cents", &cents) == 1)
      for (const std::string& e : entries) printed[e][period] = cents;
  }
  return printed;
}

// The renderer's output (16-bit stereo, a 44-byte header) as mono; options
// go before the others.
std::vector<float> Render(const std::string& config, int song, uint32_t frames,
                          const std::string& options = "") {
  // One file per test process: ctest runs the tests side by side.
  const std::string wav = NewFolder("render_" + std::to_string(getpid())) + ".wav";
  const Ran run = Shell(std::string(CHIPTAPE_RENDER) + " -q " + options + " -t " + std::to_string(song) +
                        " --frames " + std::to_string(frames) + " -o " + wav + " " + kHeld + " " +
                        config);
  EXPECT_EQ(run.status, 0);
  return pitch_measure::ReadMono(wav);
}

// The pitch of x[from..] in Hz, its lag found over 8192 frames and refined
// over up to 65536.
double MeasureHz(const std::vector<float>& x, size_t from) {
  return pitch_measure::MeasureHz(x, from, std::min<size_t>(x.size() - from, 131072), 8192);
}

// held.nsf's song for a voice (0-3 pulse duty, 4 triangle) and period.
int SongFor(int voice, uint32_t period) {
  const uint32_t periods[] = {253, 52, 1709};
  int place = 0;
  while (periods[place] != period) ++place;
  return voice * 3 + place + 1;
}

// Every pitched voice that the set names: each period the kit reported,
// rendered and measured. At the tuning period within 5 cents of the
// console; everywhere within half a cent of what the kit printed.
void ExpectInTune(const std::string& config, const Printed& printed, uint32_t tune_at) {
  const char* names[] = {"Square0", "Square1", "Square2", "Square3", "Triangle"};
  for (int voice = 0; voice < 5; ++voice) {
    auto entry = printed.find(names[voice]);
    if (entry == printed.end()) continue;
    // The tuning period and the common range's ends (one of them may be both).
    ASSERT_GE(entry->second.size(), 2u) << names[voice];
    for (const auto& [period, cents] : entry->second) {
      SCOPED_TRACE(std::string(names[voice]) + " at period " + std::to_string(period));
      const std::vector<float> sound = Render(config, SongFor(voice, period), 6 * 44100);
      ASSERT_GT(sound.size(), 5u * 44100);
      const double console = kClockHz / ((voice == 4 ? 32 : 16) * (period + 1.0));
      const double measured = 1200 * std::log2(MeasureHz(sound, 3 * 44100) / console);
      if (period == tune_at) {
        EXPECT_NEAR(measured, 0, 5);
      }
      EXPECT_NEAR(measured, cents, 0.5);
    }
  }
}

void ExpectNoisePlays(const std::string& config) {
  const std::vector<float> sound = Render(config, 16, 44100);
  double sum = 0;
  for (float v : sound) sum += v * v;
  EXPECT_GT(std::sqrt(sum / sound.size()), 0.01);
}

// The loop of each slot, as the loader reads the set: the frame before its
// end is the frame before its start, so going round steps no further than
// the sound itself does somewhere.
void ExpectLoopsJoin(const std::string& config) {
  auto set = std::make_unique<InstrumentSet>();
  std::vector<std::string> problems;
  LoadInstrumentConfig(config.c_str(), *set, &problems);
  EXPECT_TRUE(problems.empty()) << problems.front();
  for (int s = 0; s < kWaveSlots; ++s) {
    const WaveSlot& slot = set->slots[s];
    if (slot.frames == 0) continue;
    SCOPED_TRACE("slot " + std::to_string(s));
    ASSERT_TRUE(IsSlotPlayable(*set, s));
    EXPECT_EQ(slot.loop_end, slot.frames);
    auto at = [&](uint32_t i) { return static_cast<int32_t>(slot.samples[i]) - kSampleOffset; };
    int32_t widest = 0;
    for (uint32_t i = 0; i + 1 < slot.frames; ++i)
      widest = std::max(widest, std::abs(at(i + 1) - at(i)));
    EXPECT_LE(std::abs(at(slot.loop_end - 1) - at(slot.loop_start - 1)), 64);
    EXPECT_LE(std::abs(at(slot.loop_start) - at(slot.loop_end - 1)), widest + 64);
  }
}

TEST(KitTest, RecordingsMakeASetInTuneOnEveryVoice) {
  const std::string out = NewFolder("recordings");
  const Ran run = Shell(Kit("-o " + out + " Square0=" + kFixtures + "/saw220.wav Square1=" +
                            kFixtures + "/square330.wav Square2=" + kFixtures +
                            "/tone8bit.wav Square3=" + kFixtures + "/pluck.wav Triangle=" +
                            kFixtures + "/pluck.wav Noise=" + kFixtures + "/noise.wav"));
  ASSERT_EQ(run.status, 0) << run.out;
  const Printed printed = ParseReport(run.out);
  EXPECT_EQ(printed.size(), 5u) << run.out;
  ExpectLoopsJoin(out + "/set.cfg");
  ExpectInTune(out + "/set.cfg", printed, 253);
  ExpectNoisePlays(out + "/set.cfg");
}

TEST(KitTest, AGivenPitchAndAnotherTuningPeriod) {
  // The sawtooth told to be 220 Hz, and a set tuned at the long end instead.
  const std::string out = NewFolder("given");
  const Ran run = Shell(Kit("--tune-at 1709 -o " + out + " Square=" + kFixtures +
                            "/saw220.wav@220 Triangle=" + kFixtures + "/square330.wav"));
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("pitch 220.00 Hz (A3, given)"), std::string::npos) << run.out;
  const Printed printed = ParseReport(run.out);
  ASSERT_EQ(printed.count("Square3"), 1u) << run.out;
  EXPECT_EQ(printed.at("Square3"), printed.at("Square0"));
  ExpectInTune(out + "/set.cfg", printed, 1709);
}

TEST(KitTest, TheSoundfontMakesTheBundledSetInTune) {
  struct stat st;
  if (stat(CHIPTAPE_GM_SOUNDFONT, &st) != 0) GTEST_SKIP() << CHIPTAPE_GM_SOUNDFONT << " is missing";
  const std::string out = NewFolder("soundfont");
  const Ran run = Shell(Kit("-o " + out + " --soundfont " + CHIPTAPE_GM_SOUNDFONT + " " +
                            CHIPTAPE_GM_ENTRIES));
  ASSERT_EQ(run.status, 0) << run.out;
  const Printed printed = ParseReport(run.out);
  // Every entry but the noise's is pitched: the console's and the chips'.
  std::istringstream entries(CHIPTAPE_GM_ENTRIES);
  size_t pitched = 0;
  for (std::string entry; entries >> entry;) pitched += entry.rfind("Noise=", 0) == 0 ? 0 : 1;
  EXPECT_EQ(printed.size(), pitched) << run.out;
  ExpectLoopsJoin(out + "/set.cfg");
  ExpectInTune(out + "/set.cfg", printed, 253);
  ExpectNoisePlays(out + "/set.cfg");
  // Each melodic entry's slot names the program it was made from (for MIDI
  // files); the noise, made from a drum kit, names none.
  auto set = std::make_unique<InstrumentSet>();
  LoadInstrumentConfig((out + "/set.cfg").c_str(), *set, nullptr);
  std::istringstream given(CHIPTAPE_GM_ENTRIES);
  for (std::string entry; given >> entry;) {
    const std::string name = entry.substr(0, entry.find('='));
    const int program = std::stoi(entry.substr(entry.find('=') + 1));
    for (int e = 0; e < kChannelMapEntries; ++e) {
      if (name != kMapEntryRows[e].name) continue;
      const bool noise = static_cast<ChannelMapEntry>(e) == ChannelMapEntry::kNoise;
      EXPECT_EQ(set->programs[set->map.slots[e]], noise ? -1 : program) << entry;
    }
  }
  // The set the build bundles is this one.
  if (std::string(CHIPTAPE_GM_SET).empty()) return;
  auto text = [](const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  EXPECT_EQ(text(CHIPTAPE_GM_SET), text(out + "/set.cfg"));
}

std::string Text(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The voice's pitch rendered under --sound console, in cents from the console's.
double ConsoleCents(const std::string& config, int voice, uint32_t period) {
  const std::vector<float> sound = Render(config, SongFor(voice, period), 6 * 44100, "--sound console");
  EXPECT_GT(sound.size(), 5u * 44100);
  if (sound.size() < 5u * 44100) return 1e9;
  const double console = kClockHz / ((voice == 4 ? 32 : 16) * (period + 1.0));
  return 1200 * std::log2(MeasureHz(sound, 3 * 44100) / console);
}

TEST(KitTest, UnderTheConsoleRulesASetIsInTuneAtEveryPeriod) {
  const std::string sources = " Square=" + kFixtures + "/saw220.wav Triangle=" + kFixtures +
                              "/pluck.wav Noise=" + kFixtures + "/noise.wav";
  const std::string out = NewFolder("console");
  const Ran run = Shell(Kit("--sound console -o " + out + sources));
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("set.cfg (tuned for --sound console)\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("(period 8 reads one frame an output frame)"), std::string::npos) << run.out;
  EXPECT_EQ(Text(out + "/set.cfg").rfind("# Tuned for --sound console: ", 0), 0u);
  ExpectLoopsJoin(out + "/set.cfg");  // the comment costs no diagnostic
  const Printed printed = ParseReport(run.out);
  // The console's sweep silences a pulse at period 1709 (its target is past
  // $7FF), so held.nsf's pulse is heard at the other two.
  const struct {
    const char* entry;
    int voice;
    uint32_t period;
  } notes[] = {{"Square0", 0, 253}, {"Square0", 0, 52},  {"Triangle", 4, 253},
               {"Triangle", 4, 52}, {"Triangle", 4, 1709}};
  for (const auto& n : notes) {
    SCOPED_TRACE(std::string(n.entry) + " at period " + std::to_string(n.period));
    const double measured = ConsoleCents(out + "/set.cfg", n.voice, n.period);
    EXPECT_NEAR(measured, 0, kStepErrorCents + 0.5);
    EXPECT_NEAR(measured, printed.at(n.entry).at(n.period), 0.5);
  }
  // What the report says it costs under the default rules: (t + 1) / t sharp.
  const size_t at52 = run.out.find("  period 52 (C7");
  ASSERT_NE(at52, std::string::npos) << run.out;
  double other = 0;
  ASSERT_EQ(std::sscanf(run.out.c_str() + run.out.find(" cents (", at52), " cents (%lf under --sound spec)", &other), 1);
  EXPECT_NEAR(other, 1200 * std::log2(53.0 / 52.0), 0.5);

  // A set made for the default rules is 253 / 254 flat under the console's at every period.
  const std::string spec = NewFolder("console_spec");
  ASSERT_EQ(Shell(Kit("-o " + spec + sources)).status, 0);
  for (uint32_t period : {253u, 52u})
    EXPECT_NEAR(ConsoleCents(spec + "/set.cfg", 0, period), 1200 * std::log2(253.0 / 254.0), 0.5) << period;
}

TEST(KitTest, SamplesFromAnotherSetAreNamedNotWritten) {
  const std::string saw = " Square=" + kFixtures + "/saw220.wav";
  const std::string spec = NewFolder("shared_spec");
  ASSERT_EQ(Shell(Kit("-o " + spec + saw)).status, 0);
  const std::string console = NewFolder("shared_console");
  const Ran run = Shell(Kit("--sound console --samples-from " + spec + " -o " + console + saw));
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(std::distance(fs::directory_iterator(console), fs::directory_iterator()), 1) << "set.cfg alone";
  EXPECT_NE(Text(console + "/set.cfg").find("    file: ../kit_shared_spec/square.wav\n"), std::string::npos)
      << Text(console + "/set.cfg");
  auto set = std::make_unique<InstrumentSet>();
  std::vector<std::string> problems;
  LoadInstrumentConfig((console + "/set.cfg").c_str(), *set, &problems);
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(fs::canonical(set->file_names[0]), fs::canonical(spec + "/square.wav"));

  // Samples that are not this run's, or none at all: status 1, nothing written.
  const std::string other = NewFolder("shared_other");
  EXPECT_EQ(Shell(Kit("--sound console --samples-from " + spec + " -o " + other + " Square=" + kFixtures +
                      "/square330.wav")).status, 1);
  EXPECT_EQ(Shell(Kit("--samples-from " + kFixtures + " -o " + other + saw)).status, 1);
  EXPECT_FALSE(fs::exists(other));
  EXPECT_EQ(Shell(Kit("--sound nes -o " + other + saw)).status, 2);
}

TEST(KitTest, TheBundledConsoleSetIsGmTunedForTheConsoleOnGmsSamples) {
  if (std::string(CHIPTAPE_GM_CONSOLE_SET).empty()) GTEST_SKIP() << "the build made no gm set";
  const std::string out = NewFolder("gm_console");
  const Ran run = Shell(Kit("--sound console -o " + out + " --soundfont " + CHIPTAPE_GM_SOUNDFONT + " " +
                            CHIPTAPE_GM_ENTRIES));
  ASSERT_EQ(run.status, 0) << run.out;
  std::string bundled = Text(CHIPTAPE_GM_CONSOLE_SET);
  for (size_t at; (at = bundled.find("file: ../gm/")) != std::string::npos;) bundled.erase(at + 6, 6);
  EXPECT_EQ(bundled, Text(out + "/set.cfg"));
  const fs::path gm = fs::path(CHIPTAPE_GM_SET).parent_path();
  for (const auto& file : fs::directory_iterator(out)) {
    if (file.path().extension() != ".wav") continue;
    EXPECT_EQ(Text(file.path().string()), Text((gm / file.path().filename()).string())) << file.path();
  }
}

TEST(KitTest, ExitStatuses) {
  const std::string out = NewFolder("statuses");
  const std::string saw = kFixtures + "/saw220.wav";
  struct Case {
    std::string arguments;
    int status;
  } cases[] = {
      {"--help", 0},
      {"--version", 0},
      {"", 2},
      {"-o " + out, 2},
      {"Square=" + saw, 2},
      {"-o " + out + " Bass=" + saw, 2},
      {"-o " + out + " Square=" + saw + " Square2=" + saw, 2},
      {"-o " + out + " --tune-at 0 Square=" + saw, 2},
      {"-o " + out + " --soundfont x.sf2 Square=piano", 2},
      {"-o " + out + " Square=" + kFixtures + "/missing.wav", 1},
      {"-o " + out + " Square=" + kFixtures, 1},
      {"-o " + out + " Square=" + kFixtures + "/silence.wav", 1},
      {"-o " + out + " --soundfont " + saw + " Square=0", 1},
      {"-o " + out + " VRC7Patch3=" + saw + " VRC7Patch3=" + saw, 2},
      {"-o " + out + " Square=" + saw, 0},
      {"-o " + out + " Square=" + saw, 5},
      {"-o " + out + " --force VRC7Patch3=" + saw + " VRC6Saw=" + saw, 0},
      {"-o " + out + " --force Square=" + saw, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Shell(Kit(c.arguments)).status, c.status) << c.arguments;
}

TEST(KitTest, ListsTheBundledSetsOfTheBuildTree) {
  const Ran run = Shell(Kit("--list-sets"));
  ASSERT_EQ(run.status, 0);
  std::istringstream lines(run.out);
  std::map<std::string, std::string> sets;
  for (std::string name, path; lines >> name >> path;) sets[name] = path;
  ASSERT_EQ(sets.count("demo"), 1u) << run.out;
  EXPECT_TRUE(fs::is_regular_file(sets["demo"]));
  if (!std::string(CHIPTAPE_GM_SET).empty()) {
    EXPECT_EQ(fs::canonical(sets["gm"]), fs::canonical(CHIPTAPE_GM_SET));
  }
}

}  // namespace
