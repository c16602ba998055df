// The sample voices: reading, scaling, stepping and wrapping, the triangle's
// note length, and what a voice does with a slot it cannot play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "sound/voices.h"
#include "sound_reference.h"
#include "sound_test_support.h"

namespace {

using namespace sound_test;

class SoundVoicesTest : public EveryVectorPath {
 protected:
  void SetUp() override {
    EveryVectorPath::SetUp();
    if (IsSkipped()) return;
    ResetSound();
    // Slot 0: 1000 frames, loop 100..900, a step of exactly 1 at period 100.
    FillSlot(0, 1000, 10, 100, 900, ModifierFor(1000, 100, 1.0));
    StartSound();
    WritePulse1Control(Sound(), 0x0F);
    SetPulse1Period(100);
    WriteSoundEnable(Sound(), 0x01);
  }
  PulseVoice& pulse1 = Sound().registers.pulse1;
};

SOUND_TEST_ON_EVERY_VECTOR_PATH(SoundVoicesTest);

TEST_P(SoundVoicesTest, NearestSampleValuesAndVolumeScaling) {
  const struct {
    uint16_t stored;
    uint8_t volume;
    int16_t out;
  } cases[] = {
      {32767, 15, 0},       {0, 15, -32767},      {65535, 15, -32768},  // 32768 in 16 bits
      {32767 + 16383, 15, 16383}, {32767 + 123, 15, 122}, {32767 - 123, 15, -122},
      {32767 + 16383, 7, 7645},   {32767 + 30000, 1, 2000}, {32767 + 30000, 0, 0},
  };
  for (const auto& c : cases) {
    WriteSample(Set(), 0, 10, c.stored);
    pulse1.position = 10.0f;
    WritePulse1Control(Sound(), c.volume);
    pulse1.position = 10.0f;
    EXPECT_EQ(Pulse1Next(), c.out) << c.stored << " at volume " << int(c.volume);
  }
  // The triangle has no volume: the value itself, in 16 bits.
  FillSlot(3, 10, 0, 0, 10, ModifierFor(10, 100, 1.0), 65535);
  WriteTriangleLinear(Sound(), 0x81);
  SetTrianglePeriod(100);
  WriteSoundEnable(Sound(), 0x04);
  EXPECT_EQ(TriangleNext(), -32768);
}

// Every value a voice can read, at every volume, against (value / 15) x
// volume done in double precision.
// Under both readings: at step 1 from a whole position an averaged read is
// the frame's value itself (a stored 65535, read as -32768, held to -32767).
TEST_P(SoundVoicesTest, ScalingMatchesDoublePrecisionForEveryValueAndVolume) {
  for (uint8_t smooth : {0, 1}) {
    Sound().smoothing = smooth;
    // 16 and up only by setting the record by hand.
    for (uint8_t volume : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 255}) {
      for (uint32_t half = 0; half < 2; ++half) {
        FillSlot(0, 32768, 0, 0, 32768, ModifierFor(32768, 100, 1.0));
        for (uint32_t i = 0; i < 32768; ++i) WriteSample(Set(), 0, i, static_cast<uint16_t>(half * 32768 + i));
        pulse1.position = 0.0f;
        pulse1.volume = volume;
        std::vector<int16_t> out(32768);
        // At volume 0 the voice is not heard and hands on nothing.
        ASSERT_EQ(VoiceFrames(Sound(), Voice::kPulse1, out.data(), 32768), volume != 0);
        for (uint32_t i = 0; i < 32768; ++i) {
          int32_t value = static_cast<int32_t>(half * 32768 + i) - 32767;
          if (smooth && value == 32768) value = -32767;
          const auto expected = static_cast<int16_t>(static_cast<int32_t>(value / 15.0 * volume));
          ASSERT_EQ(out[i], expected) << value << " at volume " << int(volume) << " smooth " << int(smooth);
        }
      }
    }
  }
}

TEST_P(SoundVoicesTest, StepFromPeriodAndModifier) {
  // frames / (period x 40 x freq_modifier), each stage in single precision.
  FillSlot(1, 32768, 0, 0, 32768, 0.7f);
  pulse1.slot = 1;
  pulse1.position = 0.0f;
  SetPulse1Period(0x123);
  Pulse1Next();
  const float divisor = static_cast<float>(0x123 * 40.0 * 0.7f);
  EXPECT_EQ(pulse1.step, static_cast<float>(32768.0 / divisor));
  EXPECT_EQ(pulse1.position, pulse1.step);

  // Noise: the table entry, no factor 40; index 0 is 16 times slower than 15.
  FillSlot(4, 32768, 0, 0, 32768, 1.0f);
  WriteNoiseVolume(Sound(), 0x0F);
  WriteSoundEnable(Sound(), 0x08);
  WriteNoisePeriod(Sound(), 0);
  NoiseNext();
  const float slow = Sound().registers.noise.step;
  WriteNoisePeriod(Sound(), 15);
  NoiseNext();
  EXPECT_EQ(slow, 32768.0f / 2560.0f);
  EXPECT_EQ(Sound().registers.noise.step, 16 * slow);
}

TEST_P(SoundVoicesTest, ZeroPeriodReadsTheSampleStartEveryFrame) {
  StoreValues(0, 10, {5000, 7000});
  SetPulse1Period(0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Pulse1Next(), 5000);
    EXPECT_EQ(pulse1.step, 0.001f);
    EXPECT_EQ(pulse1.position, 10.001f);
  }
}

// A still voice, whose every frame reads one place (a zero period, or a
// step its position absorbs), and a slow one that stays inside one stored
// frame, give in a run the frames and the position the reference's
// frame-by-frame walk gives, on both readings and at every kind of volume, a
// pulse and the triangle alike; so does a slow one whose spans reach the next
// frame, or whose positions cross into it, before the run ends.
TEST_P(SoundVoicesTest, StillVoicesGiveTheFramesOfTheWalkOnEveryPath) {
  struct Case {
    uint32_t sample_start;
    uint32_t period;       // 0, or one the small step of freq_modifier makes slow or still
    float freq_modifier;
    float position;
    bool one_read;         // one read a pass of 256 frames, whatever its length
  };
  const Case cases[] = {
      {0, 0, ModifierFor(1000, 100, 1.0), 0.0f, true},
      {10, 0, ModifierFor(1000, 100, 1.0), 55.5f, true},
      {899, 0, ModifierFor(1000, 100, 1.0), 0.0f, true},
      {10, 100, 1.0e5f, 899.5f, true},
      // A step of 1/4096 frame: 700 frames move the voice 0.17 frame.
      {10, 100, ModifierFor(1000, 100, 1.0 / 4096), 55.25f, true},
      {10, 100, ModifierFor(1000, 100, 1.0 / 4096), 55.875f, false},
      {10, 100, ModifierFor(1000, 100, 1.0 / 4096), 55.9995f, false},
      // Five frames inside frame 55, the fifth span reaching into frame 56.
      {10, 100, ModifierFor(1000, 100, 1.0 / 4096), 56.0f - 4.5f / 4096, false},
  };
  for (const Case& c : cases) {
    FillSlot(0, 1000, c.sample_start, 100, 900, c.freq_modifier);
    FillSlot(3, 1000, c.sample_start, 100, 900, c.freq_modifier);
    for (uint32_t i = 0; i < 1000; ++i) {
      WriteSample(Set(), 0, i, static_cast<uint16_t>(i * 2654435761u >> 16));
      WriteSample(Set(), 3, i, static_cast<uint16_t>(i * 40503u));
    }
    SetPulse1Period(c.period);
    WriteTriangleLinear(Sound(), 0x80 | 0x7F);
    SetTrianglePeriod(c.period);
    WriteSoundEnable(Sound(), 0x05);
    for (uint8_t smooth : {0, 1}) {
      for (uint8_t volume : {15, 7, 1}) {
        for (uint32_t count : {1u, 5u, 9u, 700u}) {
          SCOPED_TRACE(testing::Message() << c.sample_start << " " << c.period << " " << int{smooth} << " "
                                          << int{volume} << " " << count);
          Sound().smoothing = smooth;
          pulse1.volume = volume;
          pulse1.position = Sound().registers.triangle.position = c.position;
          reference::Renderer model{Sound().registers, Sound().echo, smooth};
          std::vector<int16_t> pulse(count), triangle(count), walk_pulse(count), walk_triangle(count);
          for (uint32_t i = 0; i < count; ++i) {
            walk_pulse[i] = model.Pulse(model.voices.pulse1);
            walk_triangle[i] = model.Triangle();
          }
          ReadTally tally;
          Sound().tally = &tally;
          ASSERT_TRUE(VoiceFrames(Sound(), Voice::kPulse1, pulse.data(), count));
          ASSERT_TRUE(VoiceFrames(Sound(), Voice::kTriangle, triangle.data(), count));
          Sound().tally = nullptr;
          EXPECT_EQ(tally.frames, smooth != 0 ? 2 * count : 0u);
          if (c.one_read) {
            EXPECT_LE(tally.alone, 2 * ((count + 255) / 256));
          }
          EXPECT_EQ(pulse, walk_pulse);
          EXPECT_EQ(triangle, walk_triangle);
          EXPECT_EQ(pulse1.position, model.voices.pulse1.position);
          EXPECT_EQ(Sound().registers.triangle.position, model.voices.triangle.position);
        }
      }
    }
  }
}

// A voice that cannot be heard hands on nothing, yet moves exactly as a
// heard one does: at volume 0 (pulse and noise), and the triangle once its
// note is over (its silent frames take it back to its start).
TEST_P(SoundVoicesTest, VoicesNotHeardStillMoveOn) {
  FillSlot(4, 1000, 7, 100, 900, static_cast<float>(1000 / (1280 * 2.7)));
  WriteNoisePeriod(Sound(), 8);
  WriteSoundEnable(Sound(), 0x09);
  for (uint8_t smooth : {0, 1}) {
    Sound().smoothing = smooth;
    float heard_pulse = 0.0f, heard_noise = 0.0f;
    for (uint8_t volume : {1, 0}) {
      pulse1.position = 880.5f;
      pulse1.volume = volume;
      Sound().registers.noise.position = 12.25f;
      Sound().registers.noise.volume = volume;
      std::vector<int16_t> out(700, 123);
      EXPECT_EQ(VoiceFrames(Sound(), Voice::kPulse1, out.data(), 700), volume != 0);
      EXPECT_EQ(VoiceFrames(Sound(), Voice::kNoise, out.data(), 700), volume != 0);
      if (volume == 1) {
        heard_pulse = pulse1.position;
        heard_noise = Sound().registers.noise.position;
        continue;
      }
      EXPECT_EQ(out, std::vector<int16_t>(700, 123)) << "nothing handed on";
      EXPECT_EQ(pulse1.position, heard_pulse);
      EXPECT_EQ(Sound().registers.noise.position, heard_noise);
    }
  }
  FillSlot(3, 1000, 10, 0, 1000, ModifierFor(1000, 100, 1.0), 32767 + 500);
  WriteTriangleLinear(Sound(), 0x00);
  SetTrianglePeriod(100);
  WriteSoundEnable(Sound(), 0x04);
  Sound().registers.triangle.remaining = 5;
  Sound().registers.triangle.position = 40.0f;
  std::vector<int16_t> out(700, 123);
  EXPECT_TRUE(VoiceFrames(Sound(), Voice::kTriangle, out.data(), 700));
  std::vector<int16_t> expected(700, 0);
  std::fill(expected.begin(), expected.begin() + 5, 500);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(Sound().registers.triangle.position, 10.0f);
  EXPECT_FALSE(VoiceFrames(Sound(), Voice::kTriangle, out.data(), 700)) << "the note is over";
  EXPECT_EQ(Sound().registers.triangle.position, 10.0f);
}

TEST_P(SoundVoicesTest, DisabledVoiceKeepsPositionAndStep) {
  pulse1.position = 123.25f;
  pulse1.step = 2.5f;
  WriteSoundEnable(Sound(), 0x02);  // pulse 1 off: back to the sample start
  pulse1.position = 123.25f;
  EXPECT_EQ(Pulse1Next(), 0);
  EXPECT_EQ(pulse1.position, 123.25f);
  EXPECT_EQ(pulse1.step, 2.5f);
}

TEST_P(SoundVoicesTest, LoopWrapAndEndReset) {
  // Step 1: 899 -> 900 wraps to 100 (the loop), not to the sample start.
  pulse1.position = 899.0f;
  Pulse1Next();
  EXPECT_EQ(pulse1.position, 100.0f);
  pulse1.position = 899.5f;
  Pulse1Next();
  EXPECT_EQ(pulse1.position, 100.5f);

  // A loop that ends at the slot's end: a position at frames goes back into
  // the loop first, so the reset to sample_start never comes into play.
  FillSlot(0, 1000, 10, 100, 1000, ModifierFor(1000, 100, 1.0));
  pulse1.position = 999.0f;
  Pulse1Next();
  EXPECT_EQ(pulse1.position, 100.0f);
}

TEST_P(SoundVoicesTest, PulseSubtractsTheLoopOnceTriangleAndNoiseRepeatedly) {
  // Loop 100..110 in 1000 frames, step 25 from position 105: 130 is beyond
  // the loop by more than one loop length.
  const float modifier = ModifierFor(1000, 100, 25.0);
  FillSlot(0, 1000, 10, 100, 110, modifier);
  pulse1.position = 105.0f;
  Pulse1Next();
  EXPECT_EQ(pulse1.position, 120.0f) << "once: 130 - 10";

  FillSlot(3, 1000, 10, 100, 110, modifier);
  WriteTriangleLinear(Sound(), 0x81);
  SetTrianglePeriod(100);
  WriteSoundEnable(Sound(), 0x05);
  Sound().registers.triangle.position = 105.0f;
  TriangleNext();
  EXPECT_EQ(Sound().registers.triangle.position, 100.0f) << "repeatedly: 130 - 3 x 10";

  // Noise at index 8 (table 1280) and a modifier for step 25.5.
  FillSlot(4, 1000, 10, 100, 110, static_cast<float>(1000 / (1280 * 25.5)));
  WriteNoiseVolume(Sound(), 0x0F);
  WriteNoisePeriod(Sound(), 8);
  WriteSoundEnable(Sound(), 0x0D);
  Sound().registers.noise.position = 105.0f;
  NoiseNext();
  const float step = Sound().registers.noise.step;
  const float expected = static_cast<float>(105.0f + step) - 30.0f;
  EXPECT_EQ(Sound().registers.noise.position, expected);
  EXPECT_LT(Sound().registers.noise.position, 110.0f);

  // A pulse voice that lands past frames after its one subtraction starts over.
  FillSlot(0, 120, 10, 100, 110, ModifierFor(120, 100, 25.0));
  pulse1.position = 105.0f;
  Pulse1Next();
  EXPECT_EQ(pulse1.position, 10.0f) << "130 - 10 = 120 is at frames";
}

TEST_P(SoundVoicesTest, TriangleNoteLength) {
  FillSlot(3, 100, 10, 0, 100, ModifierFor(100, 100, 1.0), 32767 + 1000);
  SetTrianglePeriod(100);
  WriteSoundEnable(Sound(), 0x04);
  TriangleVoice& t = Sound().registers.triangle;

  // control 0, remaining 3: three sounding frames, then silence at the start.
  WriteTriangleLinear(Sound(), 0x00);
  t.remaining = 3;
  const int16_t expected[] = {1000, 1000, 1000, 0, 0};
  for (int16_t value : expected) EXPECT_EQ(TriangleNext(), value);
  EXPECT_EQ(t.position, 10.0f);
  EXPECT_EQ(t.remaining, 0u);

  // control 1 with a linear reload: sounds without counting.
  WriteTriangleLinear(Sound(), 0x85);
  t.remaining = 2;
  for (int i = 0; i < 50; ++i) ASSERT_EQ(TriangleNext(), 1000);
  EXPECT_EQ(t.remaining, 2u);
  // ...and with none, it is silent at its start.
  WriteTriangleLinear(Sound(), 0x80);
  EXPECT_EQ(TriangleNext(), 0);
  EXPECT_EQ(t.position, 10.0f);

  // A disabled triangle does not count.
  WriteTriangleLinear(Sound(), 0x00);
  t.remaining = 3;
  WriteSoundEnable(Sound(), 0x00);
  TriangleNext();
  EXPECT_EQ(t.remaining, 3u);
}

// Slots a voice cannot play, under both readings: silence, the position kept,
// no endless wrap and no read outside the loaded frames (AddressSanitizer
// would see the latter for a slot at the end of the bank).
TEST_P(SoundVoicesTest, UnplayableSlotsAreSilentAndKeepThePosition) {
  struct Case {
    const char* what;
    uint32_t frames, loop_start, loop_end;
    float modifier;
    SlotFault fault;  // what the --check report says of it
  };
  const Case cases[] = {
      {"never loaded", 0, 0, 0, 0.0f, SlotFault::kNoSound},
      {"crossed loop points", 1000, 600, 400, 1.0f, SlotFault::kEmptyLoop},
      {"meeting loop points", 1000, 500, 500, 1.0f, SlotFault::kEmptyLoop},
      {"loop end past frames", 1000, 0, 1001, 1.0f, SlotFault::kLoopPastTheEnd},
      {"zero modifier", 1000, 0, 1000, 0.0f, SlotFault::kBadFreqModifier},
      {"negative modifier", 1000, 0, 1000, -1.0f, SlotFault::kBadFreqModifier},
      {"infinite modifier", 1000, 0, 1000, INFINITY, SlotFault::kBadFreqModifier},
      {"NaN modifier", 1000, 0, 1000, NAN, SlotFault::kBadFreqModifier},
      // Playable slot, but a modifier so small that the step is not finite.
      {"step beyond any bound", 1000, 0, 1000, 1e-40f, SlotFault::kNone},
  };
  for (uint8_t smooth : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      FillSlot(7, c.frames, 0, c.loop_start, c.loop_end, c.modifier, 40000);
      Set().slots[7].frames = c.frames;
      EXPECT_EQ(FindSlotFault(Set(), 7), c.fault);
      pulse1.slot = 7;
      pulse1.position = 5000.0f;
      Sound().smoothing = smooth;
      for (int i = 0; i < 3; ++i) EXPECT_EQ(Pulse1Next(), 0);
      EXPECT_EQ(pulse1.position, 5000.0f);

      Set().map[ChannelMapEntry::kTriangle] = 7;
      Set().map[ChannelMapEntry::kNoise] = 7;
      WriteTriangleLinear(Sound(), 0x81);
      SetTrianglePeriod(100);
      WriteNoiseVolume(Sound(), 0x0F);
      WriteSoundEnable(Sound(), 0x0D);
      Sound().registers.triangle.position = Sound().registers.noise.position = 5000.0f;
      EXPECT_EQ(TriangleNext(), 0);
      EXPECT_EQ(NoiseNext(), 0);
      EXPECT_EQ(Sound().registers.triangle.position, 5000.0f);
      EXPECT_EQ(Sound().registers.noise.position, 5000.0f);
    }
  }
  // Slot numbers outside the bank.
  for (int32_t slot : {-1, 8, 1 << 30}) {
    pulse1.slot = slot;
    Set().map[ChannelMapEntry::kTriangle] = Set().map[ChannelMapEntry::kNoise] = slot;
    EXPECT_EQ(Pulse1Next(), 0);
    EXPECT_EQ(TriangleNext(), 0);
    EXPECT_EQ(NoiseNext(), 0);
  }
}

TEST_P(SoundVoicesTest, AVoicePlaysAgainOnceItsSlotCanBePlayed) {
  FillSlot(6, 1000, 0, 600, 400, 1.0f, 32767 + 3000);  // crossed
  pulse1.slot = 6;
  pulse1.position = 50.0f;
  EXPECT_EQ(Pulse1Next(), 0);
  Set().slots[6].loop_start = 100;
  Set().slots[6].freq_modifier = ModifierFor(1000, 100, 1.0);
  EXPECT_EQ(Pulse1Next(), 3000);
  EXPECT_EQ(pulse1.position, 51.0f);
}

// A start point far beyond the slot (a configuration can ask for that) is
// read through the loop, and each frame goes back to it.
TEST_P(SoundVoicesTest, SampleStartBeyondTheSlot) {
  FillSlot(0, 1000, 5000, 100, 900, ModifierFor(1000, 100, 1.0));
  StoreValues(0, 100 + (5000 - 100) % 800, {4321});
  WriteSoundEnable(Sound(), 0x00);
  WriteSoundEnable(Sound(), 0x01);
  EXPECT_EQ(pulse1.position, 5000.0f);
  for (uint8_t smooth : {0, 1}) {
    Sound().smoothing = smooth;
    EXPECT_EQ(Pulse1Next(), 4321);
    EXPECT_EQ(pulse1.position, 5000.0f) << "5001 is past frames";
  }
  // A start where single precision can no longer move by whole frames is
  // not followed: silence, and the position stays.
  Set().slots[0].sample_start = 1u << 25;
  WriteSoundEnable(Sound(), 0x00);
  WriteSoundEnable(Sound(), 0x01);
  EXPECT_EQ(Pulse1Next(), 0);
  EXPECT_EQ(pulse1.position, static_cast<float>(1u << 25));
}

}  // namespace
