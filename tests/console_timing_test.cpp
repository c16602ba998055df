// The console's time: the region's clocks and tables, exact conversions
// between CPU cycles and output frames, and the frame sequencer's events and
// frame IRQ flag as a tune sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "console_harness.h"

namespace {

using namespace chiptape;
using namespace console_test;

TEST(ConsoleRegionTest, FrameConversionsMeetAtEveryFrameStart) {
  for (ConsoleRegion region : {kNtsc, kPal}) {
    for (uint64_t frame = 0; frame < 50000; frame += 7) {
      const uint64_t start = FrameStartCycle(region, frame);
      // The frame's own start cycle is heard in it, the next cycle only later.
      EXPECT_EQ(FrameOfCycle(region, start), frame);
      EXPECT_EQ(FrameOfCycle(region, start + 1), frame + 1);
    }
  }
  // One second of output is the clock's cycles exactly, also a year on.
  const uint64_t year = uint64_t{kConsoleFrameRate} * 3600 * 24 * 365;
  EXPECT_EQ(FrameStartCycle(kNtsc, kConsoleFrameRate), 1789773u);
  EXPECT_EQ(FrameStartCycle(kPal, year), uint64_t{1662607} * 3600 * 24 * 365);
  EXPECT_EQ(FrameOfCycle(kNtsc, uint64_t{1789773} * 3600 * 24 * 365), year);
}

TEST(ConsoleRegionTest, TablesGiveTheConsolesRates) {
  const auto hz = [](ConsoleRegion region, double cycles) {
    return ConstantsOf(region).cpu_hz / cycles;
  };
  // The noise register steps at 447.4 kHz down to 440 Hz (NTSC); bit rates.
  EXPECT_NEAR(hz(kNtsc, kNtscConstants.noise_periods[0]), 447443, 1);
  EXPECT_NEAR(hz(kNtsc, kNtscConstants.noise_periods[15]), 440.0, 0.05);
  EXPECT_NEAR(hz(kNtsc, kNtscConstants.dmc_rates[0]), 4181.7, 0.05);
  EXPECT_NEAR(hz(kNtsc, kNtscConstants.dmc_rates[15]), 33143.9, 0.05);
  EXPECT_NEAR(hz(kPal, kPalConstants.dmc_rates[0]), 4177.4, 0.05);
  EXPECT_NEAR(hz(kPal, kPalConstants.dmc_rates[15]), 33252.1, 0.05);
  // Sequencer rates: QF, HF, frame IRQ in 4-step mode.
  EXPECT_NEAR(hz(kNtsc, kNtscConstants.four_step_period / 4.0), 240.0, 0.05);
  EXPECT_NEAR(hz(kNtsc, kNtscConstants.four_step_period), 59.999, 0.0005);
  EXPECT_NEAR(hz(kPal, kPalConstants.four_step_period / 4.0), 200.0, 0.05);
  EXPECT_NEAR(hz(kPal, kPalConstants.four_step_period), 49.997, 0.0005);
  for (const RegionConstants* r : {&kNtscConstants, &kPalConstants}) {
    for (int i = 0; i < 16; ++i) {
      // The noise and DMC timers count APU cycles: even CPU figures only.
      EXPECT_EQ(r->noise_periods[i] % 2, 0) << i;
      EXPECT_EQ(r->dmc_rates[i] % 2, 0) << i;
      if (i == 0) continue;
      EXPECT_GT(r->noise_periods[i], r->noise_periods[i - 1]) << i;
      EXPECT_LT(r->dmc_rates[i], r->dmc_rates[i - 1]) << i;
    }
    // So one output frame never holds two DMC deltas.
    EXPECT_GT(uint64_t{r->dmc_rates[15]} * kConsoleFrameRate, r->cpu_hz);
  }
}

// The output frames, counted from a $4017 write at frame 0, of each QF and HF
// over the first two periods.
struct SequencerFrames {
  ConsoleRegion region;
  uint8_t value;
  std::vector<uint64_t> quarters, halves;
};

TEST(FrameSequencerTest, EventFramesInBothModesAndRegions) {
  const SequencerFrames cases[] = {
      {kNtsc, 0x00, {184, 368, 552, 735, 919, 1103, 1287, 1470}, {368, 735, 1103, 1470}},
      {kPal, 0x00, {221, 442, 662, 883, 1103, 1324, 1544, 1765}, {442, 883, 1324, 1765}},
      // 5-step: QF + HF at the write, nothing at step 4.
      {kNtsc, 0x80, {0, 184, 368, 552, 919, 1103, 1287, 1470, 1838}, {0, 368, 919, 1287, 1838}},
      {kPal, 0x80, {0, 221, 442, 662, 1103, 1324, 1544, 1765, 2206}, {0, 442, 1103, 1544, 2206}},
  };
  for (const auto& c : cases) {
    FrameSequencer sequencer{.region = c.region};
    std::vector<uint64_t> quarters, halves;
    const auto note = [&](FrameClocks clocks, uint64_t cycle) {
      if (clocks.quarter) quarters.push_back(FrameOfCycle(c.region, cycle));
      if (clocks.half) halves.push_back(FrameOfCycle(c.region, cycle));
    };
    note(sequencer.Write(c.value), 0);
    uint64_t cycle = 0;
    for (int event = 0; quarters.size() < c.quarters.size() && event < 50; ++event) {
      const uint32_t cycles = sequencer.UntilNextEvent();
      cycle += cycles;
      note(sequencer.Run(cycles), cycle);
    }
    EXPECT_EQ(quarters, c.quarters) << int(c.region) << " " << int(c.value);
    EXPECT_EQ(halves, c.halves) << int(c.region) << " " << int(c.value);
  }
}

TEST(FrameSequencerTest, FrameIrqFlagIsRaisedOverThreeCyclesInFourStepModeOnly) {
  for (ConsoleRegion region : {kNtsc, kPal}) {
    const RegionConstants& r = ConstantsOf(region);
    FrameSequencer sequencer{.region = region};
    sequencer.Write(0x00);
    while (sequencer.count + sequencer.UntilNextEvent() < r.steps[3] - 1)
      sequencer.Run(sequencer.UntilNextEvent());
    sequencer.Run(r.steps[3] - 2 - sequencer.count);
    EXPECT_FALSE(sequencer.irq_flag);
    sequencer.Run(1);
    EXPECT_TRUE(sequencer.irq_flag) << "one cycle before step 4";
    // A $4015 read clears it; the next two cycles raise it again, later ones do not.
    for (int cycle = 0; cycle < 2; ++cycle) {
      sequencer.irq_flag = false;
      sequencer.Run(1);
      EXPECT_TRUE(sequencer.irq_flag) << cycle;
    }
    sequencer.irq_flag = false;
    sequencer.Run(sequencer.UntilNextEvent());
    EXPECT_FALSE(sequencer.irq_flag) << "the next period's step 1";

    // Neither an inhibited 4-step sequence nor a 5-step one raises it.
    for (uint8_t value : {0x40, 0x80}) {
      sequencer.Write(value);
      for (int event = 0; event < 20; ++event) sequencer.Run(sequencer.UntilNextEvent());
      EXPECT_FALSE(sequencer.irq_flag) << int(value);
    }
  }
}

TEST(FrameSequencerTest, RewrittenEveryPlayCallLocksToThePlayRate) {
  const struct {
    uint8_t value;
    int quarters, halves;
  } cases[] = {{0x00, 3, 1}, {0x80, 4, 2}};
  for (const auto& c : cases) {
    for (uint64_t spacing : {733, 734}) {
      FrameSequencer sequencer;
      for (uint64_t call = 0; call < 5; ++call) {
        FrameClocks clocks = sequencer.Write(c.value);
        int quarters = clocks.quarter, halves = clocks.half;
        uint64_t left = FrameStartCycle(kNtsc, (call + 1) * spacing) - FrameStartCycle(kNtsc, call * spacing);
        while (left > 0) {
          const uint32_t cycles = static_cast<uint32_t>(std::min<uint64_t>(left, sequencer.UntilNextEvent()));
          clocks = sequencer.Run(cycles);
          quarters += clocks.quarter;
          halves += clocks.half;
          left -= cycles;
        }
        EXPECT_EQ(quarters, c.quarters) << int(c.value) << " every " << spacing;
        EXPECT_EQ(halves, c.halves) << int(c.value) << " every " << spacing;
        EXPECT_FALSE(sequencer.irq_flag);
      }
    }
  }
}

class ConsoleTimingTest : public ConsoleHarness {};

TEST_F(ConsoleTimingTest, FrameIrqFlagIsClearedByReadingOrByAnInhibitingWrite) {
  const struct {
    uint16_t address;  // 0: read $4015
    uint8_t value;
    bool still_set;
  } cases[] = {{0, 0, false}, {0x4017, 0x40, false}, {0x4017, 0x00, true}, {0x4017, 0xC0, false}};
  for (const auto& c : cases) {
    Start(kNtsc);
    Write(0x4017, 0x00);
    ToFrame(734);
    EXPECT_FALSE(sound.Irq());
    ToFrame(735);
    EXPECT_TRUE(sound.Irq());
    ToFrame(800);
    if (c.address == 0)
      EXPECT_EQ(sound.ReadStatus() & 0x40, 0x40);
    else
      Write(c.address, c.value);
    EXPECT_EQ((sound.ReadStatus() & 0x40) != 0, c.still_set) << c.address << " " << int(c.value);
    EXPECT_FALSE(sound.Irq());
  }
}

}  // namespace
