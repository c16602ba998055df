// Recordings played for the DPCM samples of dpcm_map.nsf under the console
// rules: where they are heard in the DPCM stem, the pitch rule, the silence
// rule, and what --info --length auto and --check say of them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "instruments/instrument_config.h"
#include "length/machine_view.h"
#include "playback/console_pass.h"
#include "playback/dpcm_survey.h"
#include "playback/player_loop.h"
#include "render/render_song.h"
#include "sound/console_voices.h"
#include "render/reports/dpcm_report.h"
#include "render/reports/instrument_check.h"
#include "render/reports/tune_report.h"
#include "sound/voice_table.h"
#include "wav_builder.h"

using namespace chiptape;
using bytew::operator+;

namespace {

// n frames of value at 44100 Hz, or a ramp from value up by one a frame.
wav::Bytes Recording(size_t n, int value, bool ramp = false) {
  wav::Bytes data;
  for (size_t i = 0; i < n; ++i) wav::Put16(data, static_cast<uint32_t>(value + (ramp ? static_cast<int>(i) : 0)));
  return wav::Simple(1, 16, data);
}

// Sees the CPU's time at each $4015 write that asks for a sample.
class EnableWrites : public BusWriteListener {
 public:
  explicit EnableWrites(const Machine*& m) : m_(m) {}
  void OnBusWrite(uint16_t address, uint8_t value) override {
    if (address == 0x4015 && (value & 0x10) != 0) frames.push_back(FrameOfCycle(kNtsc, m_->sound.console_time));
  }
  std::vector<uint64_t> frames;  // the first frame that hears each

 private:
  static constexpr ConsoleRegion kNtsc = ConsoleRegion::kNtsc;
  const Machine*& m_;
};

class DpcmRecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(LoadPlayOrder(CHIPTAPE_TEST_TUNES_DIR "/dpcm_map.nsf", true, order, warnings, error)) << error;
    wav::files = {{"ramp.wav", Recording(30000, 100, true)},
                  {"low.wav", Recording(40, -8000)},
                  {"short.wav", Recording(200, 8000)}};
  }
  void Use(const std::string& config) {
    set = std::make_unique<InstrumentSet>();
    diagnostics.clear();
    LoadInstrumentConfigBytes(reinterpret_cast<const uint8_t*>(config.data()), config.size(), "set.cfg", "", *set,
                              &diagnostics, wav::FetchFromTable);
  }
  PlayPeriod Period() const { return PlayPeriodOfMicroseconds(HeaderPlayMicroseconds(order.tune(0).image.data())); }
  // The left side of song (from 1) with only the DPCM voice heard (the -dpcm
  // stem, without the echo), and the frames at which the tune started samples.
  std::vector<int16_t> Stem(uint32_t song, uint64_t frames, uint32_t muted = AllVoiceBitsUnder(SoundRules::kConsole) &
                                                                            ~VoiceBit(Voice::kDpcm)) {
    const Machine* m = nullptr;
    EnableWrites writes(m);
    SongRender job;
    job.order = &order;
    job.set = set.get();
    job.position = song - 1;
    job.frames = frames;
    job.smoothing = false;
    job.play_period = Period();
    job.muted = muted;
    job.rules = SoundRules::kConsole;
    job.no_echo = true;
    job.listener = &writes;
    job.machine_made = [&](const Machine& made, const OutputRing&) { m = &made; };
    std::vector<int16_t> left;
    RenderSong(job, [&](const StereoFrame* f, uint32_t count) {
      for (uint32_t i = 0; i < count; ++i) left.push_back(f[i].left);
      return true;
    });
    starts = writes.frames;
    return left;
  }
  SongStart StartOf(uint32_t song) const {
    SongStart start;
    start.order = &order;
    start.position = song - 1;
    start.set = set.get();
    start.play_period = Period();
    start.rules = SoundRules::kConsole;
    return start;
  }
  // Frames from `from` on that hold stem[from].
  static size_t RunAt(const std::vector<int16_t>& stem, uint64_t from) {
    size_t n = 0;
    while (from + n < stem.size() && stem[from + n] == stem[from]) ++n;
    return n;
  }

  PlayOrder order;
  std::unique_ptr<InstrumentSet> set;
  std::vector<std::string> diagnostics;
  std::vector<uint64_t> starts;
};

TEST_F(DpcmRecordingTest, EachStartPlaysItsBanksRecordingOnceFromItsStart) {
  Use("dpcm $C000 { file: ramp.wav bank: 1 }\ndpcm $C000 { file: low.wav bank: 2 }\n");
  ASSERT_TRUE(diagnostics.empty()) << diagnostics[0];
  const std::vector<int16_t> stem = Stem(1, 70000);
  // Play calls 1, 31, 61 and 91: bank 1, bank 2, bank 1, bank 1.
  ASSERT_EQ(starts.size(), 4u);
  const uint64_t a = starts[0], b = starts[1], again = starts[2];
  // Bank 1's ramp from the frame its sample starts in, rising all the way to
  // bank 2's start, which cuts it.
  EXPECT_GT(stem[a], 0);
  EXPECT_LT(stem[a], stem[a + 4000]) << "the ramp, not the decoded level";
  for (uint64_t f = a + 1; f < b; ++f) ASSERT_GE(stem[f], stem[f - 1]) << f;
  // Bank 2's recording once, then silence until the next start, though its
  // sample still moves the DMC's level for some 40 frames more.
  EXPECT_LT(stem[b], 0);
  EXPECT_EQ(RunAt(stem, b), 40u);
  EXPECT_EQ(RunAt(stem, b + 40), again - b - 40);
  EXPECT_EQ(stem[b + 40], 0);
  // A new start of bank 1's sample plays its recording again from its start.
  for (uint64_t k = 0; k < b - a; k += 97) ASSERT_EQ(stem[again + k], stem[a + k]) << k;
  // Muted, the voice adds nothing.
  const std::vector<int16_t> muted = Stem(1, 3000, AllVoiceBitsUnder(SoundRules::kConsole));
  EXPECT_EQ(muted, std::vector<int16_t>(3000, 0));
}

TEST_F(DpcmRecordingTest, AnUnmappedStartPlaysTheDecodedLevelWhichReturnsWithoutAStep) {
  Use("wave 0 { file: short.wav }\n");
  const std::vector<int16_t> decoded = Stem(1, 50000);
  Use("dpcm $C000 { file: low.wav bank: 2 }\n");
  const std::vector<int16_t> stem = Stem(1, 50000);
  ASSERT_GE(starts.size(), 3u);
  const uint64_t b = starts[1], again = starts[2];
  // Bank 1's sample is decoded as it always was, up to bank 2's start.
  EXPECT_TRUE(std::equal(stem.begin(), stem.begin() + b, decoded.begin()));
  EXPECT_NE(decoded[starts[0] + 50], 0);
  EXPECT_EQ(RunAt(stem, b), 40u);
  // After the recording the level's reference is where it would have been:
  // the next decoded sample is heard exactly as without the recording.
  EXPECT_TRUE(std::equal(stem.begin() + again, stem.end(), decoded.begin() + again));
}

TEST_F(DpcmRecordingTest, TheRateItPlaysAtItsOwnPitchShiftsItAtOthers) {
  const struct {
    uint32_t song;  // 1: rate index 15; 2: rate index 7
    const char* rate;
    size_t frames;
  } cases[] = {
      {1, "rate: 15", 200},
      {2, "rate: 15", 793},  // 54 / 214 of a frame a frame: 200 x 214 / 54 = 792.6
      {1, "rate: 7", 51},    // 214 / 54 frames a frame
      {2, "", 200},          // no rate: its own pitch at every rate
      {2, "rate: any", 200},
  };
  for (const auto& c : cases) {
    Use(std::string("dpcm $C000 { file: short.wav length: 17 ") + c.rate + " }\n");
    const std::vector<int16_t> stem = Stem(c.song, 3000);
    ASSERT_FALSE(starts.empty());
    EXPECT_GT(stem[starts[0]], 0);
    EXPECT_EQ(RunAt(stem, starts[0]), c.frames) << "song " << c.song << ", " << c.rate;
  }
}

TEST_F(DpcmRecordingTest, ARecordingStillPlayingIsNoSilence) {
  Use("wave 0 { file: short.wav }\ndpcm $C000 { file: ramp.wav length: 17 }\n");
  Machine m;
  BeginSong(m, StartOf(1));
  const ConsoleRegion ntsc = ConsoleRegion::kNtsc;
  RunConsoleUntil(m, FrameStartCycle(ntsc, 1000));
  const uint64_t start = m.sound.console_voices.dpcm_last.cycle;
  ASSERT_EQ(m.sound.console_voices.dpcm_last.recording, 0);
  // The sample is long over and the DMC idle; the 30000 frames of the ramp go on.
  RunConsoleUntil(m, FrameStartCycle(ntsc, 20000));
  m.sound.console_voices.dpcm_idle_frames = kDpcmIdleFrames;
  EXPECT_FALSE(m.sound.console.dmc.Playing());
  EXPECT_TRUE(DpcmRecordingSounds(m.sound));
  EXPECT_FALSE(AllVoicesSilent(m.sound));
  const DpcmRecordingPlace place = PlaceOfDpcmRecording(m.sound, 720, 1);
  EXPECT_EQ(place.recording, 0);
  EXPECT_EQ(place.periods, (m.sound.console_time - start) * 44100 / (720 * 1789773ull));
  // Past its end (30000 frames from its start) it is.
  m.sound.console_time = start + 30001ull * 1789773 / 44100;
  EXPECT_FALSE(DpcmRecordingSounds(m.sound));
  EXPECT_EQ(PlaceOfDpcmRecording(m.sound, 720, 1).recording, -1);
}

TEST_F(DpcmRecordingTest, TheListNamesEachSampleWithABlockToPaste) {
  Use("");
  // Play calls 1, 31 and 61: bank 1, bank 2, bank 1.
  const DpcmSurvey survey = SurveyDpcmSamples(StartOf(1), 45000);
  EXPECT_TRUE(survey.banked);
  EXPECT_EQ(FormatDpcmSamples(1, survey),
            "  song 1: 2 samples\n"
            "    $C000, 17 bytes, bank 1, rate 15, started 2 times\n"
            "      dpcm $C000 { file: dpcm-C000-17-bank1.wav length: 17 bank: 1 rate: 15 }\n"
            "    $C000, 33 bytes, bank 2, rate 15, started 1 time\n"
            "      dpcm $C000 { file: dpcm-C000-33-bank2.wav length: 33 bank: 2 rate: 15 }\n");
  // A looping sample counts each restart.
  const DpcmSurvey looping = SurveyDpcmSamples(StartOf(3), 44100);
  ASSERT_EQ(looping.samples.uses.size(), 1u);
  EXPECT_GT(looping.samples.uses[0].starts, 200u);
  EXPECT_EQ(RatesOf(looping.samples.uses[0]), std::vector<int>{15});
  EXPECT_EQ(FormatDpcmSamples(2, DpcmSurvey{}), "  song 2: none\n");

  std::vector<SongFindings> findings = {{1, SongLength{}, "  song 1: 0:01.00, given\n", survey}};
  nlohmann::json report = nlohmann::json::parse(FormatPlayOrderJson("dpcm_map.nsf", order, {}, &findings));
  EXPECT_EQ(report["lengths"][0]["description"], "song 1: 0:01.00, given");
  const nlohmann::json& first = report["dpcm_samples"][0];
  EXPECT_EQ(first["song"], 1);
  EXPECT_EQ(first["samples"][1],
            (nlohmann::json{{"address", 0xC000},
                            {"length", 33},
                            {"bank", 2},
                            {"rates", {15}},
                            {"starts", 1},
                            {"block", "dpcm $C000 { file: dpcm-C000-33-bank2.wav length: 33 bank: 2 rate: 15 }"}}));
  findings[0].dpcm.reset();
  report = nlohmann::json::parse(FormatPlayOrderJson("dpcm_map.nsf", order, {}, &findings));
  EXPECT_TRUE(report["dpcm_samples"].is_null()) << "not listed under the default rules";
}

TEST_F(DpcmRecordingTest, CheckSaysABlockWhoseFileIsMissing) {
  Use("wave 0 { file: short.wav }\nmapping { Square0: 0 Square2: 0 Triangle: 0 Noise: 0 }\n"
      "dpcm $C000 {\n file: gone.wav\n bank: 1\n}\n");
  const CheckReport report = MakeCheckReport(*set, diagnostics);
  EXPECT_FALSE(report.clean);
  EXPECT_NE(report.text.find("dpcm $C000, bank 1 (line 6): gone.wav\n"
                             "  frames 0 at 44100 Hz, rate any, volume 1, silent: its file could not be read\n"),
            std::string::npos)
      << report.text;
  EXPECT_NE(report.text.find("2 problems:\n"
                             "  set.cfg: line 4: cannot open gone.wav: No such file or directory\n"
                             "  dpcm $C000, bank 1 (line 6) is silent: its file could not be read; its samples "
                             "play as the DMC decodes them\n"),
            std::string::npos)
      << report.text;
}

}  // namespace
