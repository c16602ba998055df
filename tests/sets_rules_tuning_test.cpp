// Sets tuned for each sound rules, played by the voices of each: the step a
// voice takes is measured against the console's pitch for every pairing of
// the rules a set was tuned for and the rules it plays under, at the tuning
// period and at both ends of the common range; and the noise reads its
// recording at its own rate at the index its rules tune it at.
#include <gtest/gtest.h>

#include <cmath>

#include "console/console_region.h"
#include "sets/slot_maker.h"
#include "sets/tuning.h"
#include "sound/console_voices.h"
#include "sound_test_support.h"

using namespace sound_test;

namespace {

// 40 cycles of 100 frames, looping over the last 20.
constexpr uint32_t kFrames = 4000;
constexpr double kCycleFrames = 100;
constexpr int32_t kPulseSlot = 0, kTriangleSlot = 4, kNoiseSlot = 5;

// The step the voice takes in its first frame under rules when the tune has
// set period (the noise: its period index) on a voice sounding at full
// volume, from a slot of kFrames frames with modifier. Under the console
// rules the voice is set from the unit's views, as a running tune sets it.
float StepOf(SoundRules rules, SetVoice voice, uint32_t period, float modifier) {
  ResetSound();
  Sound().rules = rules;
  const int32_t slot = voice == SetVoice::kPulse ? kPulseSlot : voice == SetVoice::kTriangle ? kTriangleSlot : kNoiseSlot;
  FillSlot(slot, kFrames, 0, kFrames / 2, kFrames, modifier);
  Set().map[ChannelMapEntry::kSquare0] = kPulseSlot;
  Set().map[ChannelMapEntry::kTriangle] = kTriangleSlot;
  Set().map[ChannelMapEntry::kNoise] = kNoiseSlot;
  SoundRegisterFile& r = Sound().registers;
  if (rules == SoundRules::kConsole) {
    const uint8_t index = static_cast<uint8_t>(period & 15);
    ConsoleVoiceInputs inputs{};
    inputs.pulse1 = {true, 15, static_cast<uint16_t>(period), 0, 1};
    inputs.triangle = {true, static_cast<uint16_t>(period), 1};
    inputs.noise = {true, 15, false, index, kNtscConstants.noise_periods[index], 1};
    TakeConsoleVoices(Sound(), inputs);
  } else {
    r.pulse1 = {15, period, 0, 1, kPulseSlot, 0.0f, 0.0f};
    r.triangle.period = period;
    r.triangle.enabled = r.triangle.control = 1;
    r.triangle.linear_reload = 1;
    r.noise.period_index = static_cast<uint8_t>(period & 15);
    r.noise.enabled = 1;
    r.noise.volume = 15;
  }
  switch (voice) {
    case SetVoice::kPulse: VoiceNext(Sound(), Voice::kPulse1); return r.pulse1.step;
    case SetVoice::kTriangle: VoiceNext(Sound(), Voice::kTriangle); return r.triangle.step;
    case SetVoice::kNoise: VoiceNext(Sound(), Voice::kNoise); return r.noise.step;
  }
  return 0;
}

double CentsOff(SoundRules played, SetVoice voice, uint32_t period, float modifier) {
  const double hz = StepOf(played, voice, period, modifier) * kOutputRate / kCycleFrames;
  return Cents(hz, ConsoleHz(voice, period));
}

TEST(SetsRulesTuningTest, EachPairingOfRulesIsOffByItsRatioAtEveryPeriod) {
  constexpr uint32_t kTuneAt = kDefaultTuningPeriod;
  auto ratio_cents = [](double ratio) { return 1200 * std::log2(ratio); };
  for (SetVoice voice : {SetVoice::kPulse, SetVoice::kTriangle}) {
    const float spec_set = static_cast<float>(
        PitchedFreqModifier(voice, kFrames, kCycleFrames, kTuneAt, SoundRules::kSpec));
    const float console_set = static_cast<float>(
        PitchedFreqModifier(voice, kFrames, kCycleFrames, kTuneAt, SoundRules::kConsole));
    for (uint32_t t : {kTuneAt, kCommonShortestPeriod, kCommonLongestPeriod}) {
      SCOPED_TRACE((voice == SetVoice::kPulse ? "pulse at " : "triangle at ") + std::to_string(t));
      // The console counts t + 1: a console set steps by it and is in tune
      // everywhere, a default set steps by t and is in tune at kTuneAt only,
      // and each is off under the other's rules by the ratio of the two.
      const struct {
        float modifier;
        SoundRules played;
        double cents;
      } pairings[] = {
          {console_set, SoundRules::kConsole, 0.0},
          {console_set, SoundRules::kSpec, ratio_cents((t + 1.0) / t)},
          {spec_set, SoundRules::kConsole, ratio_cents(kTuneAt / (kTuneAt + 1.0))},
          {spec_set, SoundRules::kSpec, ratio_cents((t + 1.0) / t * kTuneAt / (kTuneAt + 1.0))},
      };
      for (const auto& p : pairings) {
        EXPECT_NEAR(CentsOff(p.played, voice, t, p.modifier), p.cents, 0.01)
            << (p.modifier == console_set ? "console set" : "default set") << " played under --sound "
            << SoundRulesName(p.played);
      }
      // The kit's report walks the loop: the same within the positions' rounding.
      const SlotShape shape{kFrames, 0, kFrames / 2, kFrames, console_set, kCycleFrames};
      EXPECT_NEAR(Cents(VoiceHz(voice, shape, t, SoundRules::kConsole), ConsoleHz(voice, t)), 0, kStepErrorCents);
    }
    // Under the console rules the tuning period chooses nothing.
    EXPECT_FLOAT_EQ(console_set, static_cast<float>(PitchedFreqModifier(voice, kFrames, kCycleFrames,
                                                                        kCommonShortestPeriod, SoundRules::kConsole)));
  }
  EXPECT_NEAR(1200 * std::log2(253.0 / 254.0), -6.83, 0.005);
}

TEST(SetsRulesTuningTest, TheNoiseReadsOneFrameAnOutputFrameAtItsRulesIndex) {
  for (SoundRules rules : {SoundRules::kSpec, SoundRules::kConsole}) {
    SCOPED_TRACE(SoundRulesName(rules));
    const float modifier = static_cast<float>(NoiseFreqModifier(kFrames, rules));
    EXPECT_FLOAT_EQ(StepOf(rules, SetVoice::kNoise, NoiseTuningIndex(rules), modifier), 1.0f);
  }
  EXPECT_EQ(NoiseTuningIndex(SoundRules::kConsole), 8);
  // kConsoleNoiseUnitsPerCycle is reckoned to the default rules' unit, so
  // one noise slot serves both.
  EXPECT_EQ(static_cast<float>(NoiseFreqModifier(kFrames, SoundRules::kConsole)),
            static_cast<float>(NoiseFreqModifier(kFrames, SoundRules::kSpec)));
}

}  // namespace
