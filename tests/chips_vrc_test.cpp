// Konami's chips: the VRC6's pitch, duty, gain and note-ons from its
// registers, and the VRC7's channels (fnum and block to pitch, the key,
// attenuation and instruments) and fixed patches.
#include <gtest/gtest.h>

#include <cmath>

#include "chip_steps.h"
#include "chips/vrc6.h"
#include "chips/vrc7.h"

namespace {

using namespace chiptape;
using namespace chip_test;

// A pulse's pitch is the CPU clock over 16 (t + 1): for t = $0FD = 253, 1789773 / (16 * 254) =
// 440.40 Hz. Bits 4-6 of $9000 hold the duty, which timbre reports plus one, so 0x7F gives 8 and
// 0x05 gives 1.
TEST(Vrc6Test, PulseFollowsItsRegisters) {
  // Each step builds on the registers left by those before it, so the order cannot be changed
  // freely. The period change, for example, writes only $9001 and relies on the high bits still
  // being 0 from $9002. Later, t = $FD0 shifted right by 4 is 253 again, and by 8 is 15, hence the
  // 16 * 16; with both shift bits set, the shift by 8 wins.
  const Step steps[] = {
      {"pulse 1 at t = 253, E rising",
       {{0x9003, 0x00}, {0x9000, 0x7F}, {0x9001, 0xFD}, {0x9002, 0x80}},
       0,
       {.new_notes = 1, .hz = 440.40, .pal_hz = 409.11, .amplitude = 1.0, .timbre = 8}},
      {"a volume change", {{0x9000, 0x75}}, 0, {.amplitude = 5 / 15.0, .level = 5}},
      {"a period change", {{0x9001, 0xF0}}, 0, {.hz = 1789773 / (16.0 * 241)}},
      {"a duty change", {{0x9000, 0x05}}, 0, {.timbre = 1}},
      {"DAC mode", {{0x9000, 0x8F}}, 0, {.sounding = false, .unplayable = true}},
      {"back from DAC mode sounding", {{0x9000, 0x7F}}, 0, {.new_notes = 1}},
      {"E cleared", {{0x9002, 0x00}}, 0, {.sounding = false}},
      {"E set again", {{0x9002, 0x80}}, 0, {.new_notes = 1}},
      {"E set while V = 0: a restart, silent",
       {{0x9000, 0x70}, {0x9002, 0x00}, {0x9002, 0x80}},
       0,
       {.sounding = false, .new_notes = 1}},
      {"V rising from 0", {{0x9000, 0x7F}}, 0, {.new_notes = 1}},
      {"period shifted right 4",
       {{0x9003, 0x02}, {0x9001, 0xD0}, {0x9002, 0x8F}},
       0,
       {.hz = 440.40}},
      {"shifted right 8, over 4", {{0x9003, 0x06}}, 0, {.hz = 1789773 / (16.0 * 16)}},
      {"halted", {{0x9003, 0x07}}, 0, {.sounding = false}},
      {"released", {{0x9003, 0x00}}, 0, {.new_notes = 1}},
      {"pulse 2 has its own registers",
       {{0xA000, 0x3F}, {0xA001, 0xFD}, {0xA002, 0x80}},
       1,
       {.new_notes = 1, .hz = 440.40, .timbre = 4}},
  };
  Vrc6Chip chip;
  RunSteps(chip, steps);
}

// The saw's pitch divides by 14 (t + 1), here 14 * 290. Its peak is the top 5 bits of six times
// the rate: 42 gives 252 >> 3 = 31, full scale, while 16 gives 96 >> 3 = 12.
TEST(Vrc6Test, SawFollowsItsRegisters) {
  const Step steps[] = {
      {"rate 42 at t = 289",
       {{0xB000, 0x2A}, {0xB001, 0x21}, {0xB002, 0x81}},
       kVrc6Saw,
       {.new_notes = 1, .hz = 440.83, .pal_hz = 1662607 / (14.0 * 290), .amplitude = 1.0}},
      {"rate 0", {{0xB000, 0x00}}, kVrc6Saw, {.sounding = false}},
      {"rate 16 from 0", {{0xB000, 0x10}}, kVrc6Saw, {.new_notes = 1, .amplitude = 12 / 31.0}},
      {"rate 1: the top 5 bits of 6 are 0", {{0xB000, 0x01}}, kVrc6Saw, {.amplitude = 0.0}},
      {"rate 63 plays as 42", {{0xB000, 0x3F}}, kVrc6Saw, {.amplitude = 1.0, .level = 63}},
  };
  Vrc6Chip chip;
  RunSteps(chip, steps);
  // The last step left the rate at 63, and 6 * 63 = 378 does not fit the 8-bit accumulator. At 42
  // the sum is 252, which still fits, so the flag must drop again.
  EXPECT_TRUE(chip.Voice(kVrc6Saw, ConsoleRegion::kNtsc).overdriven);
  chip.Write(0xB000, 0x2A);
  EXPECT_FALSE(chip.Voice(kVrc6Saw, ConsoleRegion::kNtsc).overdriven);
}

// Lets the steps list VRC7 registers directly, though the console reaches them only through the
// select port $9010 and the data port $9030.
std::vector<Write> Vrc7(std::initializer_list<std::pair<uint8_t, uint8_t>> pairs) {
  return Selected(0x9010, 0x9030, pairs);
}

// Register $20 packs the key (bit 4), the block (bits 1-3) and fnum's ninth bit: 0x19 is key on,
// block 4 and, with 0x22 in $10, fnum $122 = 290. The pitch is fnum * 49716 / 2^(19 - block),
// about 439.99 Hz, and is the same on PAL because it does not follow the CPU clock.
TEST(Vrc7Test, ChannelsFollowTheirRegisters) {
  // In registers $30-$35 the high nibble picks the instrument and the low one attenuates by 3 dB a
  // step, so 0x3A is instrument 3 at -30 dB. Key off with 0x09 clears only bit 4; block and fnum
  // stay, and so does the pitch.
  const Step steps[] = {
      {"custom patch, fnum 290, block 4, key on",
       Vrc7({{0x00, 0x22},
             {0x01, 0x21},
             {0x02, 0x20},
             {0x03, 0x07},
             {0x04, 0xF0},
             {0x05, 0xF0},
             {0x06, 0x0F},
             {0x07, 0x0F},
             {0x30, 0x00},
             {0x10, 0x22},
             {0x20, 0x19}}),
       0,
       {.new_notes = 1, .hz = 439.99, .pal_hz = 439.99, .amplitude = 1.0, .timbre = 0}},
      {"the same key write again", Vrc7({{0x20, 0x19}}), 0, {}},
      {"key off keeps the pitch", Vrc7({{0x20, 0x09}}), 0, {.sounding = false, .hz = 439.99}},
      {"instrument 3 at -30 dB",
       Vrc7({{0x31, 0x3A}}),
       1,
       {.sounding = false, .amplitude = std::pow(10.0, -30 / 20.0), .timbre = 3, .level = 10}},
      {"fnum 172, block 4, sustain",
       Vrc7({{0x15, 0xAC}, {0x25, 0x38}}),
       5,
       {.new_notes = 1, .hz = 260.96}},
      {"fnum 511, block 7", Vrc7({{0x11, 0xFF}, {0x21, 0x1F}}), 1, {.new_notes = 1, .hz = 6202.35}},
      {"an instrument change while it sounds", Vrc7({{0x31, 0x5A}}), 1, {.timbre = 5}},
      {"attenuation 15: -45 dB, not silent",
       Vrc7({{0x31, 0x5F}}),
       1,
       {.amplitude = std::pow(10.0, -45 / 20.0)}},
  };
  Vrc7Chip chip;
  RunSteps(chip, steps);
}

TEST(Vrc7Test, NumbersThatAreNoRegisterTakeNothing) {
  Vrc7Chip chip;
  // These numbers fall in the gaps: past the eight custom patch bytes, past the sixth channel of
  // each group, and above the last group.
  for (auto [reg, value] : std::initializer_list<std::pair<uint8_t, uint8_t>>{{0x08, 0xFF},
                                                                              {0x0F, 0xFF},
                                                                              {0x16, 0xFF},
                                                                              {0x26, 0x1F},
                                                                              {0x36, 0x10},
                                                                              {0x40, 0x01},
                                                                              {0x80, 0x01},
                                                                              {0xFF, 0x01}}) {
    chip.Write(0x9010, reg);
    // The copy is taken after the select write, which may itself change the chip's state, so that
    // the comparison covers the data write alone.
    const Vrc7Chip before = chip;
    chip.Write(0x9030, value);
    EXPECT_TRUE(chip == before) << "register $" << std::hex << int(reg);
  }
  // The data port writes the register last selected, as often as it is written.
  chip.Write(0x9010, 0x33);
  chip.Write(0x9030, 0x40);
  chip.Write(0x9030, 0x72);
  // The second value went in without a new select, so the high nibble of 0x72 must have replaced
  // that of 0x40.
  EXPECT_EQ(chip.Instrument(3), 7u);
}

TEST(Vrc7Test, ReleaseRateIsTheCarriersUnlessTheChannelSustains) {
  Vrc7Chip chip;
  auto set = [&](uint8_t reg, uint8_t value) {
    chip.Write(0x9010, reg);
    chip.Write(0x9030, value);
  };
  set(0x07, 0x2C);  // custom carrier: sustain level 2, release 12
  set(0x30, 0x00);
  // Instrument 0 is the custom patch, whose release is the low nibble of the 0x2C just written to
  // $07.
  EXPECT_EQ(chip.ReleaseRate(0), 12u);
  set(0x30, 0x10);  // Buzzy bell: carrier byte $27
  EXPECT_EQ(chip.ReleaseRate(0), 7u);
  set(0x20, 0x20);
  // Bit 5 of $20 is the channel's sustain, which puts a fixed rate of 5 in place of the patch's
  // own 7.
  EXPECT_EQ(chip.ReleaseRate(0), 5u);
}

TEST(Vrc7Test, RomPatchesBuildOnTheirPitchAndCustomOnesOnTheirMultipliers) {
  // Instrument 0 is the custom patch and has no ROM entry, so patches are indexed by i - 1 but
  // names by i.
  for (int i = 1; i < kVrc7Instruments; ++i) {
    const Vrc7Patch& patch = kVrc7RomPatches[i - 1];
    EXPECT_EQ(Vrc7FundamentalRatio(patch), 1.0) << kVrc7InstrumentNames[i];
    // Tutti, Fretless, Synth bass and Sweep carry their note at 2F or 3F.
    const int carrier = patch[1] & 15;
    if (i >= 12) {
      EXPECT_TRUE(carrier == 2 || carrier == 3) << kVrc7InstrumentNames[i];
    }
  }
  // The ratio is the largest value that divides both multipliers, taken from the low nibbles.
  // Nibble 0 means one half, $B plays as 10, and $E and $C as 15 and 12, whose common divisor is
  // 3. The last case shows that the upper bits have no effect: 0x20 still counts as 0.
  const struct {
    uint8_t modulator, carrier;
    double ratio;
  } cases[] = {{0x00, 0x01, 0.5},
               {0x02, 0x04, 2.0},
               {0x0B, 0x0A, 10.0},
               {0x0E, 0x0C, 3.0},
               {0x20, 0x20, 0.5}};
  for (const auto& c : cases) {
    Vrc7Patch patch{c.modulator, c.carrier};
    // The casts make the bytes print as numbers, since a stream would show a uint8_t as a
    // character.
    EXPECT_EQ(Vrc7FundamentalRatio(patch), c.ratio) << int(c.modulator) << " " << int(c.carrier);
  }
}

}  // namespace
