// The FDS: its wave RAM and read-backs, pitch and gain from the registers,
// the envelopes and the modulation unit in CPU cycles, and the modulated
// pitch.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chip_steps.h"
#include "chips/fds.h"

namespace {

using namespace chiptape;
using namespace chip_test;

// A square wave written as a tune writes one: RAM opened, filled, closed.
std::vector<Write> SquareWave() {
  std::vector<Write> writes = {{0x4089, 0x80}};
  for (uint16_t i = 0; i < 64; ++i)
    writes.push_back({uint16_t(0x4040 + i), uint8_t(i < 32 ? 63 : 0)});
  writes.push_back({0x4089, 0x00});
  return writes;
}

// A square at p = 1031, gain 32 set directly, envelopes stopped by $4083.
FdsChip Playing() {
  FdsChip chip;
  for (const Write& w : SquareWave()) chip.Write(w.address, w.value);
  for (const Write& w : std::vector<Write>{{0x4080, 0xA0}, {0x4082, 0x07}, {0x4083, 0x44}})
    chip.Write(w.address, w.value);
  return chip;
}

TEST(FdsTest, VoiceFollowsItsRegisters) {
  std::vector<Write> start = SquareWave();
  start.insert(start.end(), {{0x4080, 0xFF}, {0x4082, 0x07}, {0x4083, 0x44}});
  const Step steps[] = {
      {"p = 1031, gain 63",
       start,
       0,
       {.new_notes = 1,
        .hz = 439.94,
        .pal_hz = 408.68,
        .amplitude = 1.0,
        .timbre = 1,
        .level = 63}},
      {"master 2/3", {{0x4089, 0x01}}, 0, {.amplitude = 2 / 3.0}},
      {"master 2/5", {{0x4089, 0x03}}, 0, {.amplitude = 0.4}},
      {"halted", {{0x4089, 0x00}, {0x4083, 0xC4}}, 0, {.sounding = false}},
      {"released", {{0x4083, 0x44}}, 0, {.new_notes = 1}},
      {"gain 16", {{0x4080, 0x90}}, 0, {.amplitude = 0.5}},
      {"gain 0", {{0x4080, 0x80}}, 0, {.sounding = false, .amplitude = 0.0}},
      {"gain rising from 0", {{0x4080, 0x81}}, 0, {.new_notes = 1}},
      {"a rewrite while it sounds", SquareWave(), 0, {.timbre = 2}},
  };
  FdsChip chip;
  RunSteps(chip, steps);
}

TEST(FdsTest, WaveRamTakesWritesOnlyWhileOpenAndReadsBack) {
  FdsChip chip = Playing();
  EXPECT_EQ(chip.Read(0x4040), 63);
  EXPECT_EQ(chip.Read(0x407F), 0);
  chip.Write(0x4040, 0x05);
  EXPECT_EQ(chip.Read(0x4040), 63);
  chip.Write(0x4089, 0x80);
  chip.Write(0x4040, 0xC5);  // six bits kept
  EXPECT_EQ(chip.Read(0x4040), 0x05);
  EXPECT_EQ(chip.Read(0x4090), 32);
  chip.Write(0x4084, 0xBF);
  EXPECT_EQ(chip.Read(0x4092), 63);
}

TEST(FdsTest, VolumeEnvelopeStepsEveryEightTimesSpeedTimesMultiplierCycles) {
  FdsChip chip = Playing();
  chip.Write(0x4083, 0x04);  // envelopes run
  chip.Write(0x408A, 0xE8);
  chip.Write(0x4080, 0x10);  // falling, speed 16: 8 x 17 x 233 cycles a step
  const uint32_t period = 31688;
  chip.Advance(period / 2);
  chip.Write(0x4080, 0x10);  // a write starts the count again
  chip.Advance(period - 1);
  EXPECT_EQ(chip.Read(0x4090), 32);
  chip.Advance(1);
  EXPECT_EQ(chip.Read(0x4090), 31);
  chip.Advance(31 * period - 1);
  EXPECT_TRUE(chip.Voice(0, ConsoleRegion::kNtsc).sounding);
  chip.Advance(1);
  EXPECT_EQ(chip.Read(0x4090), 0);
  EXPECT_FALSE(chip.Voice(0, ConsoleRegion::kNtsc).sounding);
  EXPECT_NEAR(32.0 * period / kNtscConstants.cpu_hz, 0.57, 0.005);

  // Rising from 0 is a note-on, and the gain stops at 32.
  const uint32_t notes = chip.note_ons;
  chip.Write(0x4080, 0x50);
  chip.Advance(period);
  EXPECT_EQ(chip.Read(0x4090), 1);
  EXPECT_EQ(chip.note_ons, notes + 1);
  chip.Advance(40 * period);
  EXPECT_EQ(chip.Read(0x4090), 32);

  // $4083 bit 6 and a multiplier of 0 each stop it.
  chip.Write(0x4080, 0x10);
  chip.Write(0x4083, 0x44);
  chip.Advance(10 * period);
  EXPECT_EQ(chip.Read(0x4090), 32);
  chip.Write(0x4083, 0x04);
  chip.Write(0x408A, 0x00);
  chip.Advance(10 * period);
  EXPECT_EQ(chip.Read(0x4090), 32);
}

TEST(FdsTest, ModulationBendsThePitchByCounterAndGain) {
  const struct {
    uint8_t counter, gain;  // as written to $4085 and, direct, $4084
    uint32_t k;
    double hz;
  } cases[] = {
      {0x00, 0x20, 64, 439.94},                             // c = 0: unmodulated
      {0x01, 0x20, 66, 453.69},                             // c g = 32
      {0x7F, 0x20, 62, 426.20},                             // c = -1
      {0x40, 0x3F, 68, 467.44},                             // c g = -4032 wraps in 12 bits to 64
      {0x01, 0x01, 66, 1789773 * 1031.0 * 66 / (1 << 28)},  // low bits set: rounded up
      {0x7F, 0x01, 63, 1789773 * 1031.0 * 63 / (1 << 28)},  // negative: not rounded
      {0x20, 0x00, 64, 439.94},                             // g = 0
      {0x41, 0x3F, 73, 1789773 * 1031.0 * 73 / (1 << 28)},  // -3969 wraps to 127: rounded up
      {0x3F, 0x3F, 56, 1789773 * 1031.0 * 56 / (1 << 28)},  // 3969 wraps to -127
  };
  for (const auto& c : cases) {
    FdsChip chip = Playing();
    chip.Write(0x4087, 0x80);
    chip.Write(0x4085, c.counter);
    chip.Write(0x4084, 0x80 | c.gain);
    EXPECT_EQ(chip.ModFactor(), c.k) << int(c.counter) << " x " << int(c.gain);
    EXPECT_NEAR(chip.Voice(0, ConsoleRegion::kNtsc).hz, c.hz, kHzTolerance);
  }
}

TEST(FdsTest, ModulationTableStepsTheCounterEachEntryTwice) {
  FdsChip chip = Playing();
  chip.Write(0x4087, 0x80);
  const uint8_t entries[] = {1, 7, 3, 4, 5, 6, 2};
  for (int i = 0; i < 32; ++i) chip.Write(0x4088, i < 7 ? entries[i] : 0);
  chip.Write(0x4085, 0x00);
  chip.Write(0x4086, 0x00);
  chip.Write(0x4087, 0x01);  // m = 256: a step every 256 cycles
  EXPECT_NEAR(chip.ModStepHz(ConsoleRegion::kNtsc), 6991.3, 0.05);
  EXPECT_NEAR(chip.ModStepHz(ConsoleRegion::kNtsc) / 64, 109.24, kHzTolerance);
  const int expected[] = {1, 2, 1, 0, 4, 8, 0, 0, -4, -8, -10, -12, -10, -8, -8};
  chip.Advance(255);
  EXPECT_EQ(chip.mod_counter, 0);
  for (int counter : expected) {
    chip.Advance(256);
    EXPECT_EQ(chip.mod_counter, counter);
  }
  // The counter wraps inside -64..63; bit 6 of $4087 steps every 16 cycles.
  chip.Write(0x4087, 0x80);
  chip.mod_position = 0;
  chip.Write(0x4085, 0x3F);
  chip.Write(0x4086, 0x00);
  chip.Write(0x4087, 0x40);
  chip.Advance(16);
  EXPECT_EQ(chip.mod_counter, -64);
  EXPECT_NEAR(chip.ModStepHz(ConsoleRegion::kNtsc), kNtscConstants.cpu_hz / 16.0, 1e-9);
  // Halted, the table and counter stand still, though the counter still bends the pitch.
  chip.Write(0x4087, 0x81);
  chip.Advance(10000);
  EXPECT_EQ(chip.mod_counter, -64);
  EXPECT_EQ(chip.ModStepHz(ConsoleRegion::kNtsc), 0.0);
}

TEST(FdsTest, AdvanceInPiecesEqualsAdvanceAtOnce) {
  FdsChip chip = Playing();
  chip.Write(0x4087, 0x80);
  for (int i = 0; i < 32; ++i) chip.Write(0x4088, i % 8);
  chip.Write(0x4083, 0x07);
  chip.Write(0x408A, 0x03);
  chip.Write(0x4080, 0x42);  // volume rising
  chip.Write(0x4084, 0x05);  // modulation gain falling
  chip.Write(0x4084, 0x45);  // then rising
  chip.Write(0x4086, 0x37);
  chip.Write(0x4087, 0x02);
  FdsChip pieces = chip;
  chip.Advance(200000);
  for (uint32_t done = 0, piece = 1; done < 200000; done += piece, piece = piece * 7 % 997 + 1)
    pieces.Advance(std::min(piece, 200000 - done));
  EXPECT_TRUE(chip == pieces);
  EXPECT_GT(chip.mod_gain, 0);
}

// With both envelopes stopped the ticks between two steps of the table go
// at once; a twin whose volume envelope runs (at gain 0, so nothing else
// differs) takes them one by one. The wave and the modulation unit agree.
TEST(FdsTest, TicksAtOnceMatchTheTickByTickUnit) {
  FdsChip at_once = Playing();
  at_once.Write(0x4087, 0x80);
  for (int i = 0; i < 32; ++i) at_once.Write(0x4088, (i * 3) % 8);
  at_once.Write(0x4084, 0x9F);  // gain 31, set directly
  at_once.Write(0x4086, 0x37);
  at_once.Write(0x4087, 0x02);  // m = $237
  at_once.Write(0x4080, 0xA0);  // volume set directly: no envelope runs
  FdsChip one_by_one = at_once;
  one_by_one.Write(0x4080, 0x00);  // the volume envelope falling at gain 0
  FdsChip in_pieces = at_once;
  at_once.Advance(300001);
  one_by_one.Advance(300001);
  for (uint32_t done = 0, piece = 5; done < 300001; done += piece, piece = piece * 13 % 1009 + 1)
    in_pieces.Advance(std::min(piece, 300001 - done));
  for (const FdsChip* other : {&one_by_one, &in_pieces}) {
    EXPECT_EQ(at_once.wave_phase, other->wave_phase);
    EXPECT_EQ(at_once.mod_counter, other->mod_counter);
    EXPECT_EQ(at_once.mod_position, other->mod_position);
    EXPECT_EQ(at_once.mod_fraction, other->mod_fraction);
    EXPECT_EQ(at_once.tick_cycles, other->tick_cycles);
  }
  EXPECT_NE(at_once.mod_counter, 0);
}

TEST(FdsTest, WavePhaseGivesTheMeanPitchOverAStretch) {
  FdsChip chip = Playing();
  const uint64_t before = chip.wave_phase;
  chip.Advance(16 * 1000);
  EXPECT_EQ(chip.wave_phase - before, 1000u * 1031 * 64);
  EXPECT_NEAR(FdsMeanHz(chip.wave_phase - before, 16 * 1000, ConsoleRegion::kNtsc), 439.94, kHzTolerance);
  chip.Write(0x4083, 0xC4);
  chip.Advance(16 * 1000);
  EXPECT_EQ(chip.wave_phase - before, 1000u * 1031 * 64);
}

}  // namespace
