// The Sunsoft 5B: tone and noise pitch, the mixer's sounds, the logarithmic
// volume, the envelope generator's sixteen shapes in CPU cycles, and its
// restarts as note-ons.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chip_steps.h"
#include "chips/chip_table.h"
#include "chips/sunsoft5b.h"

namespace {

using namespace chiptape;
using namespace chip_test;

// The pairs reach the chip in the order given, and one register may come up again in a later step,
// since the chip keeps what earlier steps wrote.
std::vector<Write> Regs(std::initializer_list<std::pair<uint8_t, uint8_t>> pairs) {
  return Selected(0xC000, 0xE000, pairs);
}

// Expect keeps timbre as a signed integer so that a negative figure can mean "not checked", hence
// the cast.
int64_t Sound(SunsoftSound s) { return static_cast<int64_t>(s); }

// In register $07 a clear bit switches a source on: bits 0 to 2 are the tones of A, B and C, bits
// 3 to 5 their noises. So $3E leaves only A's tone, $37 only A's noise, and $34 A's tone and noise
// with B's tone.
TEST(Sunsoft5bTest, ChannelsFollowTheirRegisters) {
  // The pitch of a tone is the CPU clock over 32 P: 1789773 / (32 x 127) = 440.40 Hz. Volume 12
  // reports level 2 x 12 + 1 = 25. The envelope triangle takes two ramps of 32 steps, each step 16
  // x 8 cycles, so 1789773 / 8192 = 218.48 Hz. The refused select's low four bits are 8, A's
  // volume: had the chip dropped the high bits, the 0 that follows would have silenced A and the
  // level would not stay 31.
  const Step steps[] = {
      {"tone A, P = 127, V 12",
       Regs({{0x00, 0x7F}, {0x01, 0x00}, {0x08, 0x0C}, {0x07, 0x3E}}),
       0,
       {.new_notes = 1,
        .hz = 440.40,
        .pal_hz = 409.11,
        .amplitude = std::pow(10.0, -9 / 20.0),
        .timbre = Sound(SunsoftSound::kTone),
        .level = 25}},
      {"tone and noise off: a held level",
       Regs({{0x07, 0x3F}}),
       0,
       {.sounding = false, .timbre = Sound(SunsoftSound::kHeldLevel), .unplayable = true}},
      {"P = 0 acts as 1",
       Regs({{0x00, 0x00}, {0x01, 0x00}, {0x07, 0x3E}}),
       0,
       {.new_notes = 1, .hz = 55930.41}},
      {"noise only",
       Regs({{0x06, 0x1F}, {0x07, 0x37}}),
       0,
       {.hz = 1804.21, .timbre = Sound(SunsoftSound::kNoise)}},
      {"tone and noise",
       Regs({{0x00, 0x7F}, {0x07, 0x36}}),
       0,
       {.hz = 440.40, .timbre = Sound(SunsoftSound::kToneAndNoise)}},
      {"volume 0", Regs({{0x08, 0x00}}), 0, {.sounding = false, .amplitude = 0.0}},
      {"volume 15", Regs({{0x08, 0x0F}}), 0, {.new_notes = 1, .amplitude = 1.0}},
      {"B's tone switched on", Regs({{0x09, 0x0F}, {0x07, 0x34}}), 1, {.new_notes = 1}},
      {"the envelope as a triangle wave",
       Regs({{0x07, 0x3F}, {0x08, 0x10}, {0x0B, 0x08}, {0x0C, 0x00}, {0x0D, 0x0E}}),
       0,
       {.new_notes = 1,
        .hz = 218.48,
        .amplitude = 1.0,
        .timbre = Sound(SunsoftSound::kEnvelopeTriangle)}},
      {"a tone fading in one fall",
       Regs({{0x07, 0x3E}, {0x08, 0x10}, {0x0B, 0x00}, {0x0C, 0x10}, {0x0D, 0x00}}),
       0,
       {.new_notes = 1, .hz = 440.40, .amplitude = 1.0, .level = 31}},
      {"the envelope restarted", Regs({{0x0D, 0x00}}), 0, {.new_notes = 1}},
      {"a refused select", {{0xC000, 0x18}, {0xE000, 0x00}}, 0, {.level = 31}},
  };
  Sunsoft5bChip chip;
  RunSteps(chip, steps);

  // The fall takes a step every 16 x 4096 cycles and ends held silent.
  const uint32_t step = 16 * 4096;
  EXPECT_NEAR(kNtscConstants.cpu_hz / double(step), 27.31, kHzTolerance);
  // RunSteps passes no cycles, so the envelope is still at the start of its fall here and the step
  // must land on the exact cycle.
  chip.Advance(step - 1);
  EXPECT_EQ(chip.Level(0), 31u);
  chip.Advance(1);
  EXPECT_EQ(chip.Level(0), 30u);
  EXPECT_NEAR(chip.Voice(0, ConsoleRegion::kNtsc).amplitude, std::pow(10.0, -1.5 / 20), 1e-12);
  chip.Advance(30 * step);
  EXPECT_EQ(chip.Level(0), 0u);
  // Level 0 is the last step of the ramp, not its end: the voice counts as sounding until that
  // step has run its full length, 32 steps after the restart.
  EXPECT_TRUE(chip.Voice(0, ConsoleRegion::kNtsc).sounding);
  chip.Advance(step);
  EXPECT_FALSE(chip.Voice(0, ConsoleRegion::kNtsc).sounding);
  EXPECT_NEAR(32.0 * step / kNtscConstants.cpu_hz, 1.17, 0.005);
}

// Shapes below 8 make one ramp and go silent, so the ends of $00-$03 and $04-$07 are enough for
// them. The table says how the first ramp moves and what follows it.
TEST(Sunsoft5bTest, EnvelopeShapes) {
  enum Then { kSilent, kFull, kRepeat, kTurn };
  const struct {
    uint8_t shape;
    bool rises;
    Then then;
  } cases[] = {
      {0x00, false, kSilent}, {0x03, false, kSilent}, {0x04, true, kSilent}, {0x07, true, kSilent},
      {0x08, false, kRepeat}, {0x09, false, kSilent}, {0x0A, false, kTurn},  {0x0B, false, kFull},
      {0x0C, true, kRepeat},  {0x0D, true, kFull},    {0x0E, true, kTurn},   {0x0F, true, kSilent},
  };
  for (const auto& c : cases) {
    Sunsoft5bChip chip;
    for (const Write& w : Regs({{0x0B, 0x01}, {0x0C, 0x00}, {0x0D, c.shape}}))
      chip.Write(w.address, w.value);
    // With period 1 a step lasts 16 cycles, and 160 steps make five ramps, enough for a turning
    // shape to go both ways twice. The level is read before advancing, so step 0 is the one right
    // after the restart.
    for (uint32_t n = 0; n < 160; ++n) {
      const uint32_t ramp = n / 32, along = n % 32;
      bool rising = c.rises;
      // Shape $0A falls first, so at step 40 (ramp 1, 8 along) it is rising and the level is 8;
      // $0E at the same step gives 31 - 8 = 23.
      if (c.then == kTurn && ramp % 2 == 1) rising = !rising;
      uint32_t expected = rising ? along : 31 - along;
      if (ramp > 0 && c.then == kSilent) expected = 0;
      if (ramp > 0 && c.then == kFull) expected = 31;
      ASSERT_EQ(chip.envelope.Level(), expected) << "shape " << int(c.shape) << ", step " << n;
      chip.Advance(16);
    }
  }
}

TEST(Sunsoft5bTest, RepeatingEnvelopesRunLongStretchesAsStepByStep) {
  for (uint8_t shape : {0x08, 0x0A, 0x0E}) {
    Sunsoft5bChip chip;
    for (const Write& w : Regs({{0x0B, 0x03}, {0x0C, 0x00}, {0x0D, shape}}))
      chip.Write(w.address, w.value);
    Sunsoft5bChip pieces = chip;
    // A step lasts 48 cycles here, so 1234567 cycles are 25720 steps and 7 cycles over: the
    // stretch ends inside a step and inside a ramp, where a lost remainder would show.
    chip.Advance(1234567);
    // Pieces vary from 1 to 131 cycles, some shorter than a step and some spanning several; the +
    // 1 keeps a piece from being 0, which would never finish. The last one is cut to fit.
    for (uint32_t done = 0, piece = 1; done < 1234567; done += piece, piece = piece * 5 % 131 + 1)
      pieces.Advance(std::min(piece, 1234567 - done));
    EXPECT_TRUE(chip == pieces) << int(shape);
  }
}

// The border lies near 20 Hz. A saw repeats every 512 x period cycles: 174 gives 20.09 Hz, 175
// gives 19.98. A triangle takes twice as long, so its border falls between 87 and 88. Shape $0D
// never repeats and is a held level even at period 1.
TEST(Sunsoft5bTest, EnvelopeSoundsAsAWaveOnlyWhenItRepeatsFastEnough) {
  const struct {
    uint8_t shape;
    uint16_t period;
    SunsoftSound sound;
  } cases[] = {
      {0x08, 174, SunsoftSound::kEnvelopeSaw}, {0x08, 175, SunsoftSound::kHeldLevel},
      {0x0C, 1, SunsoftSound::kEnvelopeSaw},   {0x0E, 87, SunsoftSound::kEnvelopeTriangle},
      {0x0A, 88, SunsoftSound::kHeldLevel},    {0x0D, 1, SunsoftSound::kHeldLevel},
  };
  for (const auto& c : cases) {
    Sunsoft5bChip chip;
    for (const Write& w : Regs({{0x07, 0x3F},
                                {0x0A, 0x10},
                                {0x0B, uint8_t(c.period & 0xFF)},
                                {0x0C, uint8_t(c.period >> 8)},
                                {0x0D, c.shape}}))
      chip.Write(w.address, w.value);
    EXPECT_EQ(chip.Sound(2), c.sound) << int(c.shape) << " at " << c.period;
    EXPECT_EQ(chip.Voice(2, ConsoleRegion::kNtsc).sounding, c.sound != SunsoftSound::kHeldLevel);
    // A level held by the envelope is not marked unplayable, unlike the one held at a fixed volume
    // in ChannelsFollowTheirRegisters.
    EXPECT_FALSE(chip.Voice(2, ConsoleRegion::kNtsc).unplayable);
  }
}

TEST(Sunsoft5bTest, VolumeIsTheEnvelopesOddLevels) {
  // Volume 0 is left out because its gain is exactly 0, which has no decibel figure.
  for (uint32_t v = 1; v <= 15; ++v) {
    EXPECT_NEAR(SunsoftVolumeGain(v), SunsoftEnvelopeGain(2 * v + 1), 1e-15);
    EXPECT_NEAR(20 * std::log10(SunsoftVolumeGain(v)), -3.0 * (15 - v), 1e-9);
  }
  EXPECT_EQ(SunsoftVolumeGain(0), 0.0);
  EXPECT_EQ(SunsoftEnvelopeGain(1), 0.0);
  // Level 2 is the quietest that sounds: 29 steps of 1.5 dB below level 31, or -43.5 dB.
  EXPECT_NEAR(SunsoftEnvelopeGain(2), std::pow(10.0, -1.5 * 29 / 20), 1e-15);
  EXPECT_NEAR(kSunsoftToneFullScale, 1 / SunsoftVolumeGain(12), 1e-12);
}

}  // namespace
