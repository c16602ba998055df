// Making a slot from a recording in memory: pitch finding, the loop and its
// crossfade, the configuration's fractions, and the tuning a voice steps at.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "instruments/config_numbers.h"
#include "sets/loop_choice.h"
#include "sets/pitch_detect.h"
#include "sets/set_text.h"
#include "sets/slot_maker.h"
#include "sets/tuning.h"

using namespace chiptape;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A tone of a few harmonics at hz, rate frames a second, seconds long.
std::vector<float> Tone(double hz, double rate, double seconds, int harmonics = 4) {
  std::vector<float> x(static_cast<size_t>(rate * seconds));
  for (size_t i = 0; i < x.size(); ++i)
    for (int h = 1; h <= harmonics; ++h)
      x[i] += static_cast<float>(0.5 / h * std::sin(2 * kPi * hz * h * i / rate));
  return x;
}

// Linear interpolation: enough for the tests, which do not judge the sound.
std::vector<float> Linear(const std::vector<float>& x, double from, double to) {
  std::vector<float> y(static_cast<size_t>(x.size() * to / from));
  for (size_t i = 0; i < y.size(); ++i) {
    const double at = i * from / to;
    const size_t j = static_cast<size_t>(at);
    const double f = at - j;
    y[i] = static_cast<float>(j + 1 < x.size() ? x[j] * (1 - f) + x[j + 1] * f : x[j]);
  }
  return y;
}

TEST(SetsPitchTest, FindsTheCycleOfTonesAcrossTheRange) {
  struct Case {
    double hz, rate, expected_hz;
  } cases[] = {
      {55.0, 44100, 0},     {220.0, 44100, 0},     {261.63, 22050, 0},
      {1234.5, 48000, 0},   {4000.0, 96000, 0},    {440.0, 44100, 440.0},
      {98.0, 44100, 100.0},  // a hint a semitone or less away still finds it
  };
  for (const Case& c : cases) {
    const std::vector<float> x = Tone(c.hz, c.rate, 0.5);
    const double expected = c.expected_hz > 0 ? c.rate / c.expected_hz : 0;
    const double cycle = DetectCycleFrames(x.data(), x.size(), c.rate, expected);
    ASSERT_GT(cycle, 0) << c.hz;
    EXPECT_NEAR(Cents(c.rate / cycle, c.hz), 0, 0.1) << c.hz;
  }
}

TEST(SetsPitchTest, NoiseAndSilenceHaveNone) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> level(-0.5f, 0.5f);
  std::vector<float> noise(22050);
  for (float& v : noise) v = level(random);
  EXPECT_EQ(DetectCycleFrames(noise.data(), noise.size(), 44100), 0);
  const std::vector<float> silence(22050, 0.0f);
  EXPECT_EQ(DetectCycleFrames(silence.data(), silence.size(), 44100), 0);
}

TEST(SetsLoopTest, ALoopOfWholeCyclesAfterTheAttackThatJoins) {
  // 100-frame cycles: a loud scratchy attack over the first 20 cycles, then a
  // tone dying away slowly.
  constexpr uint32_t kCycle = 100;
  std::mt19937 random(3);
  std::uniform_real_distribution<float> scratch(-0.4f, 0.4f);
  std::vector<float> x(8000);
  for (size_t i = 0; i < x.size(); ++i) {
    x[i] = static_cast<float>(0.6 * std::sin(2 * kPi * i / kCycle) * std::exp(-static_cast<double>(i) / 40000.0));
    if (i < 20 * kCycle) x[i] += scratch(random) * (1 - i / (20.0 * kCycle));
  }
  const SoundLoop loop = ChooseToneLoop(x, kCycle, 8000);
  ASSERT_GT(loop.end, 0u);
  EXPECT_EQ(loop.start % kCycle, 0u);
  EXPECT_EQ(loop.end % kCycle, 0u);
  EXPECT_GE(loop.start, 15 * kCycle);  // past the scratch
  EXPECT_GE(loop.end - loop.start, 8 * kCycle);
  EXPECT_GE(loop.start, loop.crossfade_frames);
  CrossfadeLoop(x, loop, false);
  EXPECT_EQ(x[loop.end - 1], x[loop.start - 1]);
  // Going round from the end reads on as the sound does from before the start.
  EXPECT_NEAR(x[loop.start] - x[loop.end - 1], x[loop.start] - x[loop.start - 1], 1e-6);
}

TEST(SetsLoopTest, NoiseLoopsItsTailAndSilenceIsTrimmed) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> level(-1.0f, 1.0f);
  std::vector<float> x(3000, 0.0f);  // silence first
  for (int i = 0; i < 20000; ++i) x.push_back(level(random) * static_cast<float>(std::exp(-i / 8000.0)));
  EXPECT_EQ(FirstSoundingFrame(x), 3000u);
  const SoundLoop loop = ChooseNoiseLoop(x, 32768);
  ASSERT_GT(loop.end, loop.start);
  EXPECT_LE(loop.end, x.size());
  EXPECT_LE(loop.end - loop.start, kNoiseLoopFrames);
  EXPECT_GE(loop.start, loop.crossfade_frames);
}

TEST(SetsTextTest, EveryFractionReadsBackAsItsFrame) {
  // The loader truncates frames x the single-precision fraction: 0.7 of 10
  // frames is frame 6, so 7 needs other text.
  EXPECT_EQ(FramePoint(10, ReadConfigReal("0.7")), 6u);
  for (uint32_t frames : {10u, 4410u, 32767u, 32768u})
    for (uint32_t point = 0; point <= frames; ++point)
      ASSERT_EQ(FramePoint(frames, ReadConfigReal(FractionText(point, frames).c_str())), point)
          << point << " of " << frames << ": " << FractionText(point, frames);
  for (float f : {0.58380246f, 204.8f, 1.0f / 3, 5.046272f})
    EXPECT_EQ(ReadConfigReal(FloatText(f).c_str()), f);
}

TEST(SetsTuningTest, AtTheTuningPeriodAtTheConsolesPitchAndElsewhereOffByTheRule) {
  // What the voices' 1 / period against the console's 1 / (period + 1) gives.
  auto rule = [](uint32_t period, uint32_t tune_at) {
    return 1200 * std::log2((period + 1.0) / period * tune_at / (tune_at + 1.0));
  };
  for (SetVoice voice : {SetVoice::kPulse, SetVoice::kTriangle}) {
    for (uint32_t tune_at : {253u, 60u}) {
      // 40 cycles of 100 frames, looping over the last 20.
      const float modifier = static_cast<float>(PitchedFreqModifier(voice, 4000, 100, tune_at));
      const SlotShape shape{4000, 0, 2000, 4000, modifier, 100.0};
      for (uint32_t period : {tune_at, kCommonShortestPeriod, kCommonLongestPeriod}) {
        const double cents = Cents(VoiceHz(voice, shape, period), ConsoleHz(voice, period));
        // The single-precision steps add a little, within what the kit allows
        // (4000 frames is within what it keeps for 100-frame cycles).
        EXPECT_NEAR(cents, rule(period, tune_at), period == tune_at ? 0.5 : kStepErrorCents)
            << period;
      }
    }
  }
  EXPECT_NEAR(ConsoleHz(SetVoice::kPulse, 253), 440.4, 0.05);
  EXPECT_EQ(NoteName(ConsoleHz(SetVoice::kTriangle, 253)), "A3");
}

TEST(SetsSlotTest, RecordingsThatCannotBeUsedSayWhy) {
  struct Case {
    std::vector<float> sound;
    SetVoice voice;
    const char* error;
  } cases[] = {
      {std::vector<float>(20000, 0.0f), SetVoice::kPulse, "holds only silence"},
      {Tone(220, 44100, 0.01), SetVoice::kPulse, "is shorter than three cycles of its tone"},
      {std::vector<float>(500, 0.5f), SetVoice::kNoise, "is too short to loop"},
  };
  for (Case& c : cases) {
    SlotRequest request;
    request.voice = c.voice;
    request.given_hz = 220;
    MadeSlot slot;
    std::string error;
    EXPECT_FALSE(MakeSlot({c.sound, 44100}, request, Linear, slot, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(SetsSlotTest, ASlotKeepsFewEnoughCyclesForItsLowestNotes) {
  // Ten seconds of a 110 Hz tone for the triangle: cut where single-precision
  // steps at period 1709 stay within the allowance, tuned at period 253.
  SlotRequest request;
  request.voice = SetVoice::kTriangle;
  MadeSlot slot;
  std::string error;
  ASSERT_TRUE(MakeSlot({Tone(110, 44100, 10), 44100}, request, Linear, slot, error)) << error;
  EXPECT_EQ(slot.cycle_frames, 401u);
  EXPECT_LT(slot.loop_end, 32768u);
  ASSERT_EQ(slot.tuning.size(), 3u);
  EXPECT_NEAR(slot.tuning[0].cents, 0, 0.5);
  EXPECT_NEAR(slot.tuning[2].cents, -5.82, kStepErrorCents);
  EXPECT_NEAR(Cents(slot.recorded_hz, 110), 0, 0.1);
}

}  // namespace
