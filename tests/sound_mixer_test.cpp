// The mixer: weights per side, single-precision gains, the clamp, the
// cross-fed echo with its 4095-frame delay, and muted voices.
#include <gtest/gtest.h>

#include <vector>

#include "sound/voices.h"
#include "sound_test_support.h"

namespace {

using namespace sound_test;

class SoundMixerTest : public EveryVectorPath {
 protected:
  void SetUp() override {
    EveryVectorPath::SetUp();
    if (IsSkipped()) return;
    ResetSound();
    // Slots 0 (pulse voices), 3 (triangle) and 4 (noise), each a constant
    // value set per test, every step 1.
    FillSlot(0, 1000, 0, 0, 1000, ModifierFor(1000, 100, 1.0));
    FillSlot(3, 1000, 0, 0, 1000, ModifierFor(1000, 100, 1.0));
    FillSlot(4, 1000, 0, 0, 1000, static_cast<float>(1000.0 / 1280.0));
    StartSound();
    WritePulse1Control(Sound(), 0x0F);
    SetPulse1Period(100);
    WritePulse2Control(Sound(), 0x0F);
    WritePulse2PeriodLow(Sound(), 100);
    WritePulse2PeriodHigh(Sound(), 0);
    WriteTriangleLinear(Sound(), 0x81);
    SetTrianglePeriod(100);
    WriteNoiseVolume(Sound(), 0x0F);
    WriteNoisePeriod(Sound(), 8);
  }

  static void SetValue(int32_t slot, int32_t value) {
    for (uint32_t i = 0; i < 1000; ++i) WriteSample(Set(), slot, i, static_cast<uint16_t>(value + kSampleOffset));
  }

  static StereoFrame Mix() {
    StereoFrame f;
    MixFrame(Sound(), f.left, f.right);
    return f;
  }
};

SOUND_TEST_ON_EVERY_VECTOR_PATH(SoundMixerTest);

TEST_P(SoundMixerTest, WeightsPerSide) {
  SetValue(0, 10000);
  SetValue(3, 10000);
  SetValue(4, 10000);
  const struct {
    uint8_t enable;
    int16_t left, right;
  } cases[] = {
      {0x01, 2000, 5000},  // pulse 1
      {0x02, 5000, 2000},  // pulse 2
      {0x04, 2500, 2500},  // triangle
      {0x08, 2500, 2500},  // noise
      {0x0F, 12000, 12000},
  };
  for (const auto& c : cases) {
    ResetMixer();
    WriteSoundEnable(Sound(), c.enable);
    const StereoFrame f = Mix();
    EXPECT_EQ(f.left, c.left) << int(c.enable);
    EXPECT_EQ(f.right, c.right) << int(c.enable);
  }
}

TEST_P(SoundMixerTest, SaturatingAddUsesSinglePrecisionGainsAndClampsSymmetrically) {
  const struct {
    int16_t accumulator, source;
    float gain;
    int16_t result;
  } cases[] = {
      {0, 10000, 0.45f, 4499},  {0, -5, 0.2f, -1},         {0, -10000, 0.45f, -4499},
      {30000, 10000, 0.5f, 32767}, {-30000, -10000, 0.5f, -32767}, {-32767, -32768, 0.25f, -32767},
      {100, 3, 0.25f, 100},     {0, 32767, 0.2f, 6553},    {-1, 1, 0.5f, -1},
  };
  for (const auto& c : cases) {
    int16_t accumulator = c.accumulator;
    SaturatingAdd(accumulator, c.source, c.gain);
    EXPECT_EQ(accumulator, c.result) << c.accumulator << " + " << c.source << " x " << c.gain;
  }
}

// The mix's own weighting against SaturatingAdd, for every value a voice can
// give: pulse 1 alone, so left is its value through 0.2 and right through
// 0.5, and the echo lines hold the same value, through 0.45.
TEST_P(SoundMixerTest, MixWeightsAgreeWithSaturatingAddForEveryValue) {
  WriteSoundEnable(Sound(), 0x01);
  WritePulse1Control(Sound(), 0x0E);  // volume 14: (v / 15) x 14 covers the range finely enough
  for (int32_t value = -32767; value <= 32768; ++value) {
    WriteSample(Set(), 0, 0, static_cast<uint16_t>(value + kSampleOffset));
    Sound().registers.pulse1.position = 0.0f;
    const int16_t pulse = Pulse1Next();
    Sound().registers.pulse1.position = 0.0f;
    Sound().echo.echo_read_index = 0;
    Sound().echo.echo_write_index = 4095;
    Sound().echo.left[0] = static_cast<int16_t>(value);
    Sound().echo.right[0] = static_cast<int16_t>(-value);
    const StereoFrame f = Mix();
    int16_t left = 0, right = 0;
    SaturatingAdd(left, pulse, 0.2f);
    SaturatingAdd(right, pulse, 0.5f);
    SaturatingAdd(left, static_cast<int16_t>(value), 0.45f);
    SaturatingAdd(right, static_cast<int16_t>(-value), 0.45f);
    ASSERT_EQ(f.left, left) << value;
    ASSERT_EQ(f.right, right) << value;
  }
}

// Runs of frames as the renderer mixes them: every 16-bit value reaches every
// gain (each input walks through all of them, shifted against the others, so
// the clamps are reached too), against the single-precision adds in order.
TEST_P(SoundMixerTest, RunsMixEveryValueAtEveryGain) {
  constexpr uint32_t kRun = 4000;
  std::vector<int16_t> pulse1(kRun), pulse2(kRun), noise(kRun), triangle(kRun);
  std::vector<StereoFrame> out(kRun);
  auto value = [](uint32_t k) { return static_cast<int16_t>(k); };
  for (uint32_t base = 0; base < 65536 + kRun; base += kRun) {
    Sound().echo.echo_read_index = 0;
    Sound().echo.echo_write_index = kEchoLength - 1;
    for (uint32_t i = 0; i < kRun; ++i) {
      const uint32_t k = base + i;
      pulse1[i] = value(k);
      pulse2[i] = value(k * 3 + 11);
      noise[i] = value(k + 30000);
      triangle[i] = value(k * 7 + 5);
      Sound().echo.left[i] = value(k + 16384);
      Sound().echo.right[i] = value(k * 5 + 1);
    }
    std::vector<int16_t> echo_left(Sound().echo.left, Sound().echo.left + kRun);
    std::vector<int16_t> echo_right(Sound().echo.right, Sound().echo.right + kRun);
    // An odd length leaves a tail after the lanes.
    MixValues(kRun - 1, pulse1.data(), pulse2.data(), noise.data(), triangle.data(), out.data());
    for (uint32_t i = 0; i + 1 < kRun; ++i) {
      int16_t l = 0, r = 0;
      SaturatingAdd(l, pulse1[i], 0.2f);
      SaturatingAdd(r, pulse1[i], 0.5f);
      SaturatingAdd(l, pulse2[i], 0.5f);
      SaturatingAdd(r, pulse2[i], 0.2f);
      SaturatingAdd(l, noise[i], 0.25f);
      SaturatingAdd(r, noise[i], 0.25f);
      SaturatingAdd(l, triangle[i], 0.25f);
      SaturatingAdd(r, triangle[i], 0.25f);
      SaturatingAdd(l, echo_left[i], 0.45f);
      SaturatingAdd(r, echo_right[i], 0.45f);
      ASSERT_EQ(out[i].left, l) << "frame " << base + i;
      ASSERT_EQ(out[i].right, r) << "frame " << base + i;
      ASSERT_EQ(Sound().echo.left[(kEchoLength - 1 + i) % kEchoLength], r);
      ASSERT_EQ(Sound().echo.right[(kEchoLength - 1 + i) % kEchoLength], l);
    }
  }
}

TEST_P(SoundMixerTest, ClampPartWayIsFinal) {
  // Every voice at 32767: each side reaches 39318 before the echo and clamps
  // to 32767; an echo of -32767 then takes 14745 off the clamped value.
  SetValue(0, 32767);
  SetValue(3, 32767);
  SetValue(4, 32767);
  WriteSoundEnable(Sound(), 0x0F);
  Sound().echo.left[0] = -32767;
  Sound().echo.right[0] = 0;
  const StereoFrame f = Mix();
  EXPECT_EQ(f.left, 32767 - 14745);
  EXPECT_EQ(f.right, 32767);
}

TEST_P(SoundMixerTest, EchoCrossesOverEvery4095Frames) {
  EXPECT_EQ(Sound().echo.echo_read_index, 0u);
  EXPECT_EQ(Sound().echo.echo_write_index, 4095u);
  SetValue(0, 20000);  // pulse 1 at 20000: left 4000, right 10000
  WriteSoundEnable(Sound(), 0x01);
  int16_t l, r;
  MixFrame(Sound(), l, r);
  EXPECT_EQ(l, 4000);
  EXPECT_EQ(r, 10000);
  WriteSoundEnable(Sound(), 0x00);
  for (uint32_t i = 1; i < 4095; ++i) {
    MixFrame(Sound(), l, r);
    ASSERT_EQ(l | r, 0) << i;
  }
  MixFrame(Sound(), l, r);  // 4095 frames later
  EXPECT_EQ(l, 4499) << "the right side's 10000 returns on the left";
  EXPECT_EQ(r, 1799) << "the left side's 4000 returns on the right";
  for (uint32_t i = 1; i < 4095; ++i) MixFrame(Sound(), l, r);
  MixFrame(Sound(), l, r);  // 8190 frames after the first
  EXPECT_EQ(l, 809);
  EXPECT_EQ(r, 2024) << "10000 x 0.45 x 0.45, truncated twice";
}

TEST_P(SoundMixerTest, MutedVoicesAdvanceButAddNothing) {
  SetValue(0, 10000);
  SetValue(3, 10000);
  SetValue(4, 10000);
  WriteSoundEnable(Sound(), 0x0F);
  Sound().muted = VoiceBit(Voice::kPulse1) | VoiceBit(Voice::kNoise);
  StereoFrame f = Mix();
  EXPECT_EQ(f.left, 5000 + 2500);
  EXPECT_EQ(f.right, 2000 + 2500);
  EXPECT_EQ(Sound().registers.pulse1.position, 1.0f);
  EXPECT_EQ(Sound().registers.noise.position, 1.0f);
  Sound().muted = VoiceBit(Voice::kPulse2) | VoiceBit(Voice::kTriangle);
  f = Mix();
  EXPECT_EQ(f.left, 2000 + 2500);
  EXPECT_EQ(f.right, 5000 + 2500);
  ResetMixer();
  f = Mix();
  EXPECT_EQ(f.left, 12000) << "the reset unmutes";
}

}  // namespace
