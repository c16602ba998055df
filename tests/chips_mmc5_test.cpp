// The MMC5: its pulses' pitch, duty and note-ons, the envelope and length
// counter on the chip's own 240 Hz clock, the status it reads back, its PCM
// level and IRQ flag, the multiplier and the RAM.
#include <gtest/gtest.h>

#include "chip_steps.h"
#include "chips/mmc5.h"

namespace {

using namespace chiptape;
using namespace chip_test;

TEST(Mmc5Test, PulsesFollowTheirRegisters) {
  const Step steps[] = {
      {"t = 253, 50 %, constant 15",
       {{0x5015, 0x03}, {0x5000, 0xBF}, {0x5002, 0xFD}, {0x5003, 0xF0}},
       0,
       {.new_notes = 1, .hz = 440.40, .pal_hz = 409.11, .amplitude = 1.0, .timbre = 8}},
      {"volume 0", {{0x5000, 0x30}}, 0, {.sounding = false, .amplitude = 0.0}},
      {"volume back: not a note", {{0x5000, 0x3F}}, 0, {}},
      {"a period write, t = 5: not muted", {{0x5002, 0x05}}, 0, {.hz = 18643.47}},
      {"the fourth register", {{0x5003, 0x08}}, 0, {.new_notes = 1, .hz = 18643.47}},
      {"duty 75 %", {{0x5000, 0xFF}}, 0, {.timbre = 12}},
      {"pulse 2 at t = $7FF, 12.5 %",
       {{0x5004, 0x3F}, {0x5006, 0xFF}, {0x5007, 0x07}},
       1,
       {.new_notes = 1, .hz = 1789773 / (16.0 * 2048), .timbre = 2}},
      {"pulse 2 disabled", {{0x5015, 0x01}}, 1, {.sounding = false}},
      {"a note while disabled: no length",
       {{0x5007, 0xF8}},
       1,
       {.sounding = false, .new_notes = 1}},
      {"enabled again: still no length", {{0x5015, 0x03}}, 1, {.sounding = false}},
  };
  Mmc5Chip chip;
  RunSteps(chip, steps);
}

TEST(Mmc5Test, EnvelopeAndLengthRunOnTheChipsClock) {
  Mmc5Chip chip;
  chip.Write(0x5015, 0x01);
  chip.Write(0x5000, 0x07);  // envelope, period 7: a level every 8 clocks
  chip.Write(0x5003, 0xF8);  // length index 31: 30 clocks
  auto volume = [&] { return chip.Voice(0, ConsoleRegion::kNtsc).level; };
  // Until the first clock the old decay level (0) is heard.
  EXPECT_FALSE(chip.Voice(0, ConsoleRegion::kNtsc).sounding);
  chip.Advance(kMmc5ClockCycles - 1);
  EXPECT_EQ(volume(), 0u);
  chip.Advance(1);
  EXPECT_EQ(volume(), 15u);
  chip.Advance(8 * kMmc5ClockCycles);
  EXPECT_EQ(volume(), 14u);
  chip.Advance(20 * kMmc5ClockCycles);
  EXPECT_EQ(volume(), 12u);
  EXPECT_TRUE(chip.Voice(0, ConsoleRegion::kNtsc).sounding);
  EXPECT_EQ(chip.Read(0x5015), 0x01);
  chip.Advance(kMmc5ClockCycles);  // clock 30: the length runs out
  EXPECT_FALSE(chip.Voice(0, ConsoleRegion::kNtsc).sounding);
  EXPECT_EQ(chip.Read(0x5015), 0x00);
  EXPECT_NEAR(30.0 * kMmc5ClockCycles / kNtscConstants.cpu_hz, 0.125, 0.001);
  EXPECT_NEAR(kNtscConstants.cpu_hz / (8.0 * kMmc5ClockCycles), 30.13, kHzTolerance);

  // Halted and looping: the length holds and the decay comes back to 15.
  chip.Write(0x5000, 0x20);  // period 0: a level every clock
  chip.Write(0x5003, 0x08);
  chip.Advance(16 * kMmc5ClockCycles);
  EXPECT_EQ(volume(), 0u);
  chip.Advance(kMmc5ClockCycles);
  EXPECT_EQ(volume(), 15u);
  chip.Advance(1000 * kMmc5ClockCycles);
  EXPECT_EQ(chip.Read(0x5015), 0x01);

  Mmc5Chip pieces = chip;
  chip.Advance(123457);
  for (uint32_t piece : {1u, 7423u, 7424u, 100000u, 8609u}) pieces.Advance(piece);
  EXPECT_TRUE(chip == pieces);
}

TEST(Mmc5Test, PcmLevelAndItsIrqFlag) {
  Mmc5Chip chip;
  chip.Write(0x5011, 0x40);
  EXPECT_EQ(chip.Voice(kMmc5Pcm, ConsoleRegion::kNtsc).level, 64u);
  chip.Write(0x5011, 0x00);
  EXPECT_EQ(chip.Voice(kMmc5Pcm, ConsoleRegion::kNtsc).level, 64u);
  EXPECT_FALSE(chip.Irq());
  EXPECT_EQ(chip.Read(0x5010), 0x00) << "the flag shows only with its IRQ enabled";
  chip.Write(0x5011, 0x00);
  chip.Write(0x5010, 0x80);
  EXPECT_TRUE(chip.Irq());
  EXPECT_EQ(chip.Read(0x5010), 0x80);
  EXPECT_EQ(chip.Read(0x5010), 0x00) << "a read clears the flag";
  // In read mode $5011 writes are not levels.
  chip.Write(0x5010, 0x01);
  chip.Write(0x5011, 0xFF);
  const ChipVoice pcm = chip.Voice(kMmc5Pcm, ConsoleRegion::kNtsc);
  EXPECT_EQ(pcm.level, 64u);
  EXPECT_NEAR(pcm.amplitude, 64 / 255.0, 1e-12);
  EXPECT_EQ(pcm.note_ons, 0u);
}

TEST(Mmc5Test, MultiplierReadsTheProduct) {
  const struct {
    uint8_t a, b, low, high;
  } cases[] = {{0xFF, 0xFF, 0x01, 0xFE},
               {0x12, 0x34, 0xA8, 0x03},
               {0x00, 0xC8, 0x00, 0x00},
               {0x80, 0x02, 0x00, 0x01}};
  for (const auto& c : cases) {
    Mmc5Chip chip;
    chip.Write(0x5205, c.a);
    chip.Write(0x5206, c.b);
    EXPECT_EQ(chip.Read(0x5205), c.low) << int(c.a) << " x " << int(c.b);
    EXPECT_EQ(chip.Read(0x5206), c.high) << int(c.a) << " x " << int(c.b);
  }
}

TEST(Mmc5Test, RamHoldsWhatTheTuneWrites) {
  Mmc5Chip chip;
  chip.Write(0x5C00, 0x11);
  chip.Write(0x5FF5, 0x22);
  EXPECT_EQ(chip.Read(0x5C00), 0x11);
  EXPECT_EQ(chip.Read(0x5FF5), 0x22);
  EXPECT_EQ(chip.Read(0x5C01), 0x00);
}

}  // namespace
