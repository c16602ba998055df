// The averaged read: its worked examples and refusals, and its fast forms
// (the constant-time span from running sums, runs of spans on every vector
// path) against the frame-by-frame walk, with spans inside and across the
// loop's end, longer than the loop, and over slots changed between reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "sound/run_reads.h"
#include "sound/span_sums.h"
#include "sound/voices.h"
#include "sound_reference.h"
#include "sound_test_support.h"

namespace {

using namespace sound_test;

class SoundResamplingTest : public EveryVectorPath {
 protected:
  void SetUp() override {
    EveryVectorPath::SetUp();
    if (IsSkipped()) return;
    ResetSound();
    FillSlot(0, 1000, 0, 0, 1000, 1.0f);
  }
};

SOUND_TEST_ON_EVERY_VECTOR_PATH(SoundResamplingTest);

// The fast forms' values at each position, all of which must agree: the run
// form (which takes eight positions at a time where it can), and the
// constant-time span on its own.
std::vector<int32_t> FastForms(int32_t slot, const std::vector<float>& at, float step) {
  const SpanDivisor divisor = MakeSpanDivisor(step);
  const SpanSums& sums = SumsOf(Set(), slot);
  std::vector<int32_t> values(at.size());
  AveragedValues(Path(), Set().slots[slot], sums, divisor, at.data(), values.data(), static_cast<uint32_t>(at.size()));
  for (size_t i = 0; i < at.size(); ++i)
    EXPECT_EQ(values[i], SummedSpan(Set().slots[slot], sums, at[i], divisor))
        << "the run form and the single span differ at " << at[i];
  return values;
}

// The averaged read at one position by every form: the plain rule, and the
// fast forms, at eight positions at once so the vector lanes take it too.
int32_t Averaged(int32_t slot, float position, float step) {
  const int32_t plain = AverageSpan(Set(), slot, position, step);
  for (int32_t fast : FastForms(slot, std::vector<float>(8, position), step))
    EXPECT_EQ(fast, plain) << "position " << position << " step " << step;
  return plain;
}

TEST_P(SoundResamplingTest, WorkedExamples) {
  StoreValues(0, 10, {1001, 3000});
  EXPECT_EQ(Averaged(0, 10.0f, 2.0f), 2000) << "2000.5 truncated";

  StoreValues(0, 10, {1001});
  EXPECT_EQ(Averaged(0, 10.5f, 0.5f), 1000);
  StoreValues(0, 10, {-1001});
  EXPECT_EQ(Averaged(0, 10.5f, 0.5f), -1000);

  // The zero-period step: 12345 x 0.001 truncates to 12, and 12 over the
  // single-precision 0.001 (slightly above it) truncates to 11999.
  StoreValues(0, 10, {12345});
  EXPECT_EQ(Averaged(0, 10.0f, 0.001f), 11999);

  // Across the loop: frame 199, then frame 100, half each.
  FillSlot(1, 1000, 0, 100, 200, 1.0f);
  StoreValues(1, 199, {1000});
  StoreValues(1, 100, {3000});
  EXPECT_EQ(Averaged(1, 199.5f, 1.0f), 2000);

  // Stored 65535 counts as -32768 here, and the result is held to -32767.
  FillSlot(2, 1000, 0, 0, 1000, 1.0f, 65535);
  EXPECT_EQ(Averaged(2, 3.25f, 7.5f), -32767);
  // The running sum is truncated after every term, which can leave the mean
  // of frames all at -32767 one short of it.
  FillSlot(2, 1000, 0, 0, 1000, 1.0f, 0);
  EXPECT_EQ(Averaged(2, 3.25f, 7.5f), -32766);
  // Frames all at the top value never average above it, whatever the step.
  FillSlot(2, 1000, 0, 0, 1000, 1.0f, 65534);
  for (float step : {0.001f, 0.3f, 0.999f, 1.0f, 1.7f, 7.5f, 99.99f, 200.0f})
    for (float position : {1.0f, 3.25f, 10.999f, 500.5f})
      EXPECT_LE(Averaged(2, position, step), 32767) << position << " " << step;
}

TEST_P(SoundResamplingTest, TheFrameWhereTheSpanEndsIsReadWithWeightZero) {
  // The read at frame 12 with weight 0 adds nothing, even at full scale.
  StoreValues(0, 10, {1000, 1000, 32767});
  EXPECT_EQ(Averaged(0, 10.0f, 2.0f), 1000);
}

// Below frame 1 the part of the first frame, 1 - p, can need more bits than
// single precision holds: p = 0.75 x 2^-24 with a step of 1 - 2^-24 ends
// inside frame 0 (p + step < 1), though 1 - p rounds to the step itself.
TEST_P(SoundResamplingTest, SpansStartingInFrameZeroWithTinyPositions) {
  StoreValues(0, 0, {20000, -7});
  const float tiny = std::ldexp(0.75f, -24), below_one = 1.0f - std::ldexp(1.0f, -24);
  EXPECT_EQ(Averaged(0, tiny, below_one), 19999);
  for (float position : {tiny, std::ldexp(1.0f, -30), 0.5f, 1.0f - std::ldexp(1.0f, -24)})
    for (float step : {below_one, 0.5f, std::ldexp(1.0f, -20), 1.0f, 1.5f})
      EXPECT_EQ(Averaged(0, position, step), reference::AverageSpan(Set().slots[0], position, step))
          << position << " " << step;
}

// Equal frames under a whole-number step: the quotient is exactly the value,
// which is where a quotient taken by reciprocal could truncate one short.
// Each block of step + 1 equal frames holds one value; a span from a block's
// start covers just that block.
TEST_P(SoundResamplingTest, MeanOfEqualFramesIsExactForWholeSteps) {
  for (float step : {3.0f, 7.0f, 49.0f, 103.0f, 107.0f}) {
    const uint32_t block = static_cast<uint32_t>(step) + 1;
    const uint32_t blocks = kMaxWaveFrames / block;
    for (int32_t from = -32767; from <= 32767; from += static_cast<int32_t>(blocks)) {
      FillSlot(0, kMaxWaveFrames, 0, 0, kMaxWaveFrames, 1.0f);
      std::vector<float> at;
      std::vector<int32_t> expected;
      for (uint32_t b = 0; b < blocks && from + static_cast<int32_t>(b) <= 32767; ++b) {
        const int32_t value = from + static_cast<int32_t>(b);
        for (uint32_t i = 0; i < block; ++i)
          WriteSample(Set(), 0, b * block + i, static_cast<uint16_t>(value + kSampleOffset));
        at.push_back(static_cast<float>(b * block));
        expected.push_back(value);
      }
      ASSERT_EQ(FastForms(0, at, step), expected) << "step " << step << " from " << from;
      for (size_t i = 0; i < at.size(); i += 97) ASSERT_EQ(AverageSpan(Set(), 0, at[i], step), expected[i]);
    }
  }
}

// Spans whose first and last products, value x weight, lie within a
// single-precision rounding of a whole number, on either side of it or on
// it: each must truncate as the exact product does. The span starts in frame
// 1 (where a weight is any multiple of 2^-23), covers `whole` frames and
// ends in the frame after them; steps below 1 and above.
TEST_P(SoundResamplingTest, ProductsNextToWholeNumbersTruncateAsTheWalk) {
  std::mt19937 rng(2024);
  std::uniform_int_distribution<int32_t> value(-32768, 32767);
  // A weight in (0, 1] within a few 2^-23 of n / |v| for a whole n below |v|.
  auto weight_near_whole = [&](int32_t v) {
    const int32_t magnitude = std::max(std::abs(v), 2);
    const int32_t n = std::uniform_int_distribution<int32_t>(1, magnitude - 1)(rng);
    const double units = std::round(n * 0x1p23 / magnitude) + static_cast<int32_t>(rng() % 5) - 2;
    return std::clamp(units, 1.0, 0x1p23) * 0x1p-23;
  };
  for (int i = 0; i < 20000; ++i) {
    const int32_t first = value(rng), last = value(rng);
    const uint32_t whole = rng() % 4;
    const double first_weight = weight_near_whole(first);
    const float position = static_cast<float>(2.0 - first_weight);
    const float step = static_cast<float>(first_weight + whole + weight_near_whole(last));
    StoreValues(0, 1, {first});
    for (uint32_t k = 0; k < whole; ++k) StoreValues(0, 2 + k, {value(rng)});
    StoreValues(0, 2 + whole, {last});
    ASSERT_EQ(Averaged(0, position, step), reference::AverageSpan(Set().slots[0], position, step))
        << "values " << first << ", " << last << " position " << position << " step " << step;
  }
}

TEST_P(SoundResamplingTest, RefusedStepsPositionsAndSlotsGiveZero) {
  FillSlot(0, 1000, 0, 0, 1000, 1.0f, 40000);
  for (float step : {0.0f, -1.0f, INFINITY, -INFINITY, NAN, 1e9f})
    EXPECT_EQ(AverageSpan(Set(), 0, 10.0f, step), 0) << step;
  for (float position : {-1.0f, NAN, INFINITY, 3e7f})
    EXPECT_EQ(AverageSpan(Set(), 0, position, 1.0f), 0) << position;
  FillSlot(1, 1000, 0, 500, 500, 1.0f, 40000);  // meeting loop points
  FillSlot(2, 1000, 0, 600, 400, 1.0f, 40000);  // crossed
  for (int32_t slot : {1, 2, 3, -1, 8}) EXPECT_EQ(AverageSpan(Set(), slot, 10.0f, 1.0f), 0) << slot;
}

// Slot 0 with a random length up to max_frames and random loop points (of
// at most max_loop frames), holding mostly extreme values, where truncation
// and clamping matter most.
WaveSlot& RandomSlot(std::mt19937& rng, uint32_t max_frames, uint32_t max_loop = kMaxWaveFrames) {
  const uint32_t frames = std::uniform_int_distribution<uint32_t>(1, max_frames)(rng);
  const uint32_t loop_end = std::uniform_int_distribution<uint32_t>(1, frames)(rng);
  const uint32_t loop_start = std::uniform_int_distribution<uint32_t>(
      loop_end - std::min(loop_end, max_loop), loop_end - 1)(rng);
  WaveSlot& slot = FillSlot(0, frames, 0, loop_start, loop_end, 1.0f);
  std::uniform_int_distribution<uint32_t> sample(0, 65535);
  for (uint32_t i = 0; i < frames; ++i)
    WriteSample(Set(), 0, i, rng() % 3 ? static_cast<uint16_t>(sample(rng)) : (rng() % 2 ? 65535 : 0));
  return slot;
}

float RandomStep(std::mt19937& rng, double max_log2) {
  return static_cast<float>(
      rng() % 5 ? std::exp2(std::uniform_real_distribution<double>(-12.0, max_log2)(rng))
                : static_cast<double>(std::uniform_int_distribution<int>(1, 20)(rng)) / 2);
}

// The constant-time span against the plain walk, over random slots,
// positions and steps, including positions near and past the loop end.
TEST_P(SoundResamplingTest, AgreesWithTheFrameByFrameWalk) {
  std::mt19937 rng(4242);
  for (int round = 0; round < 40; ++round) {
    WaveSlot& slot = RandomSlot(rng, round % 2 ? 64 : 32768);
    const SpanSums& sums = SumsOf(Set(), 0);
    const uint32_t frames = slot.frames, loop_start = slot.loop_start, loop_end = slot.loop_end;
    for (int i = 0; i < 5000; ++i) {
      const float position =
          rng() % 4 ? std::uniform_real_distribution<float>(0.0f, frames + 3.0f)(rng)
                    : static_cast<float>(std::uniform_int_distribution<uint32_t>(0, frames)(rng));
      const float step = RandomStep(rng, 9.0);
      const int32_t expected = reference::AverageSpan(slot, position, step);
      ASSERT_EQ(SummedSpan(slot, sums, position, MakeSpanDivisor(step)), expected)
          << "frames " << frames << " loop " << loop_start << ".." << loop_end << " position "
          << position << " step " << step;
      if (i % 16 == 0) {
        ASSERT_EQ(AverageSpan(Set(), 0, position, step), expected);
      }
    }
  }
}

// The voices' way of reading a run of positions at one step against the
// plain walk, for runs of every length up to 200: positions anywhere in the
// slot, now and then right before the loop's end, never before the slot.
TEST_P(SoundResamplingTest, RunsAgreeWithTheFrameByFrameWalk) {
  std::mt19937 rng(99);
  for (int round = 0; round < 400; ++round) {
    WaveSlot& slot = RandomSlot(rng, round % 2 ? 64 : 32768);
    const uint32_t frames = slot.frames, loop_start = slot.loop_start, loop_end = slot.loop_end;
    const float step = RandomStep(rng, 9.0);
    const uint32_t count = 1 + rng() % 200;
    std::vector<float> at(count);
    for (float& p : at)
      p = std::max(0.0f, rng() % 4 ? std::uniform_real_distribution<float>(0.0f, frames + 3.0f)(rng)
                                   : static_cast<float>(static_cast<int32_t>(loop_end + rng() % 12) - 9));
    const std::vector<int32_t> values = FastForms(0, at, step);
    for (uint32_t i = 0; i < count; ++i)
      ASSERT_EQ(values[i], reference::AverageSpan(slot, at[i], step))
          << "frames " << frames << " loop " << loop_start << ".." << loop_end << " position "
          << at[i] << " step " << step << " at " << i << " of " << count;
  }
}

// Short loops under long steps: spans that cross the loop's end many times
// over, start past it (a pulse voice can stand there) or run far beyond it;
// and, over long loops (the walk takes the loop off one length at a time),
// the widest step followed.
TEST_P(SoundResamplingTest, SpansLongerThanTheLoopAgreeWithTheWalk) {
  std::mt19937 rng(31337);
  for (int round = 0; round < 200; ++round) {
    const bool widest = round % 10 == 0;
    WaveSlot& slot = RandomSlot(rng, widest ? 32768 : 300, widest ? 32768 : 1 + rng() % 24);
    if (widest) {
      slot.frames = slot.loop_end = kMaxWaveFrames;
      slot.loop_start = 8192 + rng() % 8192;
    }
    const uint32_t loop_start = slot.loop_start, loop_end = slot.loop_end;
    const float step = widest ? kMaxStep
                              : static_cast<float>(std::exp2(std::uniform_real_distribution<double>(-1.0, 10.0)(rng)));
    std::vector<float> at(1 + rng() % 16);
    for (float& p : at)
      p = std::uniform_real_distribution<float>(static_cast<float>(loop_start),
                                                loop_end + 3.0f * static_cast<float>(loop_end - loop_start))(rng);
    const std::vector<int32_t> values = FastForms(0, at, step);
    for (size_t i = 0; i < at.size(); ++i)
      ASSERT_EQ(values[i], reference::AverageSpan(slot, at[i], step))
          << "loop " << loop_start << ".." << loop_end << " position " << at[i] << " step " << step;
  }
}

// The running sums follow every change of a slot: a sample written inside a
// span, a new loop end (how far the sums reach) or loop start, a whole slot
// copied over another, and a reset of the bank.
TEST_P(SoundResamplingTest, ReadsFollowSlotsChangedBetweenThem) {
  std::mt19937 rng(5);
  const std::vector<float> at = {3.5f, 100.25f, 517.0f, 899.75f, 950.5f, 20.0f, 640.125f, 1.0f, 77.0f};
  auto check = [&](const char* what) {
    for (float step : {0.75f, 3.25f, 150.5f}) {
      const std::vector<int32_t> values = FastForms(0, at, step);
      for (size_t i = 0; i < at.size(); ++i)
        ASSERT_EQ(values[i], reference::AverageSpan(Set().slots[0], at[i], step)) << what << " at " << at[i];
    }
  };
  for (uint32_t i = 0; i < 1000; ++i) WriteSample(Set(), 0, i, static_cast<uint16_t>(rng()));
  check("first sound");
  for (uint32_t i : {4u, 101u, 517u, 518u, 600u}) {
    WriteSample(Set(), 0, i, static_cast<uint16_t>(rng()));
    check("one sample written");
  }
  Set().slots[0].loop_end = 700;
  check("shorter loop");
  Set().slots[0].loop_start = 650;
  check("later loop start");
  Set().slots[0].loop_end = 1000;
  check("longer loop again");
  RandomSlot(rng, 1000);
  WaveSlot copy = Set().slots[0];
  check("another random slot");
  FillSlot(1, 1000, 0, 10, 990, 1.0f, 12345);
  Set().slots[0] = Set().slots[1];
  check("slot 1 copied over it");
  Set().slots[0] = copy;
  check("the earlier sound copied back");
  ResetSet();
  FillSlot(0, 1000, 0, 0, 1000, 1.0f, 0);
  check("after a reset of the bank");
}

TEST_P(SoundResamplingTest, SwitchingTheReadingLeavesPositionsAlone) {
  FillSlot(0, 1000, 0, 0, 1000, ModifierFor(1000, 100, 2.5));
  StartSound();
  WritePulse1Control(Sound(), 0x0F);
  SetPulse1Period(100);
  WriteSoundEnable(Sound(), 0x01);
  StoreValues(0, 0, {1000, 2000, 3000, 4000});
  Sound().smoothing = 1;
  EXPECT_EQ(Pulse1Next(), 1800) << "(1000 + 2000 + 3000 x 0.5) / 2.5";
  Sound().smoothing = 0;
  EXPECT_EQ(Sound().registers.pulse1.position, 2.5f);
  EXPECT_EQ(Pulse1Next(), 3000);
  EXPECT_EQ(Sound().registers.pulse1.position, 5.0f);
  Sound().smoothing = 7;  // any non-zero byte means averaging
  EXPECT_EQ(Sound().smoothing, 7);
}

}  // namespace
