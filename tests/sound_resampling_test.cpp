// AverageSpan: the overlap-weighted mean of the stored frames a step covers,
// its worked examples, the refusals, and the shortcut it takes against the
// frame-by-frame walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "sound/span_runs.h"
#include "sound/voices.h"
#include "sound_reference.h"
#include "sound_test_support.h"

namespace {

using namespace sound_test;

class SoundResamplingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSound();
    FillSlot(0, 1000, 0, 0, 1000, 1.0f);
  }
};

TEST_F(SoundResamplingTest, WorkedExamples) {
  StoreValues(0, 10, {1001, 3000});
  EXPECT_EQ(AverageSpan(0, 10.0f, 2.0f), 2000) << "2000.5 truncated";

  StoreValues(0, 10, {1001});
  EXPECT_EQ(AverageSpan(0, 10.5f, 0.5f), 1000);
  StoreValues(0, 10, {-1001});
  EXPECT_EQ(AverageSpan(0, 10.5f, 0.5f), -1000);

  // The zero-period step: 12345 x 0.001 truncates to 12, and 12 over the
  // single-precision 0.001 (slightly above it) truncates to 11999.
  StoreValues(0, 10, {12345});
  EXPECT_EQ(AverageSpan(0, 10.0f, 0.001f), 11999);

  // Across the loop: frame 199, then frame 100, half each.
  FillSlot(1, 1000, 0, 100, 200, 1.0f);
  StoreValues(1, 199, {1000});
  StoreValues(1, 100, {3000});
  EXPECT_EQ(AverageSpan(1, 199.5f, 1.0f), 2000);

  // Stored 65535 counts as -32768 here, and the result is held to -32767.
  FillSlot(2, 1000, 0, 0, 1000, 1.0f, 65535);
  EXPECT_EQ(AverageSpan(2, 3.25f, 7.5f), -32767);
  // The running sum is truncated after every term, which can leave the mean
  // of frames all at -32767 one short of it.
  FillSlot(2, 1000, 0, 0, 1000, 1.0f, 0);
  EXPECT_EQ(AverageSpan(2, 3.25f, 7.5f), -32766);
}

TEST_F(SoundResamplingTest, TheFrameWhereTheSpanEndsIsReadWithWeightZero) {
  // The read at frame 12 with weight 0 adds nothing, even at full scale.
  StoreValues(0, 10, {1000, 1000, 32767});
  EXPECT_EQ(AverageSpan(0, 10.0f, 2.0f), 1000);
}

// Equal frames under a whole-number step: the quotient is exactly the value,
// which is where a quotient taken by reciprocal could truncate one short.
TEST_F(SoundResamplingTest, MeanOfEqualFramesIsExactForWholeSteps) {
  for (float step : {3.0f, 7.0f, 49.0f, 103.0f, 107.0f}) {
    FillSlot(0, 1000, 0, 0, 1000, 1.0f, 0);
    for (int32_t value = -32767; value <= 32767; ++value) {
      for (uint32_t i = 10; i <= 10 + static_cast<uint32_t>(step); ++i)
        WaveBank[0].samples[i] = static_cast<uint16_t>(value + kSampleOffset);
      ASSERT_EQ(AverageSpan(0, 10.0f, step), value) << "step " << step;
    }
  }
}

TEST_F(SoundResamplingTest, RefusedStepsPositionsAndSlotsGiveZero) {
  FillSlot(0, 1000, 0, 0, 1000, 1.0f, 40000);
  for (float step : {0.0f, -1.0f, INFINITY, -INFINITY, NAN, 1e9f})
    EXPECT_EQ(AverageSpan(0, 10.0f, step), 0) << step;
  for (float position : {-1.0f, NAN, INFINITY, 3e7f})
    EXPECT_EQ(AverageSpan(0, position, 1.0f), 0) << position;
  FillSlot(1, 1000, 0, 500, 500, 1.0f, 40000);  // meeting loop points
  FillSlot(2, 1000, 0, 600, 400, 1.0f, 40000);  // crossed
  for (int32_t slot : {1, 2, 3, -1, 8}) EXPECT_EQ(AverageSpan(slot, 10.0f, 1.0f), 0) << slot;
}

// Slot 0 with a random length up to max_frames and random loop points,
// holding mostly extreme values, where truncation and clamping matter most.
WaveSlot& RandomSlot(std::mt19937& rng, uint32_t max_frames) {
  const uint32_t frames = std::uniform_int_distribution<uint32_t>(1, max_frames)(rng);
  const uint32_t loop_end = std::uniform_int_distribution<uint32_t>(1, frames)(rng);
  const uint32_t loop_start = std::uniform_int_distribution<uint32_t>(0, loop_end - 1)(rng);
  WaveSlot& slot = FillSlot(0, frames, 0, loop_start, loop_end, 1.0f);
  std::uniform_int_distribution<uint32_t> sample(0, 65535);
  for (uint32_t i = 0; i < frames; ++i)
    slot.samples[i] = rng() % 3 ? static_cast<uint16_t>(sample(rng)) : (rng() % 2 ? 65535 : 0);
  return slot;
}

// The shortcut (first frame, a run of whole frames summed at once, last
// frame, quotient by reciprocal) against the plain walk, over random slots,
// positions and steps, including positions near and past the loop end.
TEST_F(SoundResamplingTest, AgreesWithTheFrameByFrameWalk) {
  std::mt19937 rng(4242);
  for (int round = 0; round < 40; ++round) {
    WaveSlot& slot = RandomSlot(rng, round % 2 ? 64 : 32768);
    const uint32_t frames = slot.frames, loop_start = slot.loop_start, loop_end = slot.loop_end;
    for (int i = 0; i < 5000; ++i) {
      const float position =
          rng() % 4 ? std::uniform_real_distribution<float>(0.0f, frames + 3.0f)(rng)
                    : static_cast<float>(std::uniform_int_distribution<uint32_t>(0, frames)(rng));
      const float step = static_cast<float>(
          rng() % 5 ? std::exp2(std::uniform_real_distribution<double>(-12.0, 9.0)(rng))
                    : static_cast<double>(std::uniform_int_distribution<int>(1, 8)(rng)) / 2);
      ASSERT_EQ(AverageSpan(0, position, step), reference::AverageSpan(slot, position, step))
          << "frames " << frames << " loop " << loop_start << ".." << loop_end << " position "
          << position << " step " << step;
    }
  }
}

// The voices' way of reading a run of positions at one step (weights four
// positions at a time, short spans summed with one load, the rest the whole
// way) against the plain walk, for runs of every length up to 200.
TEST_F(SoundResamplingTest, RunsOfSpansAgreeWithTheFrameByFrameWalk) {
  std::mt19937 rng(99);
  for (int round = 0; round < 400; ++round) {
    WaveSlot& slot = RandomSlot(rng, round % 2 ? 64 : 32768);
    const uint32_t frames = slot.frames, loop_start = slot.loop_start, loop_end = slot.loop_end;
    const float step = static_cast<float>(
        rng() % 5 ? std::exp2(std::uniform_real_distribution<double>(-12.0, 9.0)(rng))
                  : static_cast<double>(std::uniform_int_distribution<int>(1, 20)(rng)) / 2);
    const uint32_t count = 1 + rng() % 200;
    float at[200];
    for (uint32_t i = 0; i < count; ++i)
      at[i] = rng() % 4 ? std::uniform_real_distribution<float>(0.0f, frames + 3.0f)(rng)
                        : static_cast<float>(static_cast<int32_t>(loop_end + rng() % 12) - 9);
    // Near the loop's end, now and then; never before the slot.
    for (uint32_t i = 0; i < count; ++i) at[i] = std::max(at[i], 0.0f);
    int32_t values[200];
    AverageSpans(slot, MakeSpanDivisor(step), at, values, count);
    for (uint32_t i = 0; i < count; ++i)
      ASSERT_EQ(values[i], reference::AverageSpan(slot, at[i], step))
          << "frames " << frames << " loop " << loop_start << ".." << loop_end << " position "
          << at[i] << " step " << step << " at " << i << " of " << count;
  }
}

TEST_F(SoundResamplingTest, SwitchingTheReadingLeavesPositionsAlone) {
  FillSlot(0, 1000, 0, 0, 1000, ModifierFor(1000, 100, 2.5));
  SoundStart(kNoConfig, nullptr);
  WritePulse1Control(0x0F);
  SetPulse1Period(100);
  WriteSoundEnable(0x01);
  StoreValues(0, 0, {1000, 2000, 3000, 4000});
  SetSmoothResampling(1);
  EXPECT_EQ(Pulse1Next(), 1800) << "(1000 + 2000 + 3000 x 0.5) / 2.5";
  SetSmoothResampling(0);
  EXPECT_EQ(SoundRegisters.pulse1.position, 2.5f);
  EXPECT_EQ(Pulse1Next(), 3000);
  EXPECT_EQ(SoundRegisters.pulse1.position, 5.0f);
  SetSmoothResampling(7);  // any non-zero byte means averaging
  EXPECT_EQ(SmoothResampling, 7);
}

}  // namespace
