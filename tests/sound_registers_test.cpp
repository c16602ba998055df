// The register writes: what each leaves in the voice records, and the
// restart rules that put a voice back at its sample start.
#include <gtest/gtest.h>

#include "sound_test_support.h"

namespace {

using namespace sound_test;

class SoundRegistersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSound();
    // Every slot starts at its own frame, so each restart shows which slot it used.
    for (int32_t slot = 0; slot < kWaveSlots; ++slot)
      FillSlot(slot, 1000, 100 + 10 * slot, 0, 1000, 1.0f);
    StartSound();
  }
  PulseVoice& pulse1 = Sound().registers.pulse1;
};

TEST_F(SoundRegistersTest, PulseVolumeRestartRules) {
  const struct {
    uint8_t from, to;
    bool restarts;
  } cases[] = {
      {3, 7, true},  {3, 6, false}, {9, 2, false}, {0, 4, true},   {12, 15, false},
      {11, 15, true}, {5, 0, true},  {0, 0, true},  {15, 15, false},
  };
  for (const auto& c : cases) {
    WritePulse1Control(Sound(), c.from);
    pulse1.position = 555.5f;
    // Bits 4 and 5 mean nothing here.
    WritePulse1Control(Sound(), 0x30 | c.to);
    EXPECT_EQ(pulse1.volume, c.to);
    EXPECT_EQ(pulse1.position, c.restarts ? 100.0f : 555.5f) << int(c.from) << " -> " << int(c.to);
  }
}

TEST_F(SoundRegistersTest, DutyChangeMovesToSquareSlotFromOldSlotStart) {
  // Duty 0 right after start-up keeps slot 0, though Square0 names slot 1.
  WritePulse1Control(Sound(), 0x3F);
  EXPECT_EQ(pulse1.slot, 0);

  pulse1.position = 555.5f;
  WritePulse1Control(Sound(), 0xBF);  // duty 2, same volume
  EXPECT_EQ(pulse1.duty, 2);
  EXPECT_EQ(pulse1.slot, Set().map[ChannelMapEntry::kSquare2]);
  EXPECT_EQ(pulse1.position, 100.0f) << "the old slot's sample_start";

  // An unchanged duty leaves the slot, even when the map now names another.
  Set().map[ChannelMapEntry::kSquare2] = 5;
  pulse1.position = 555.5f;
  WritePulse1Control(Sound(), 0xBF);
  EXPECT_EQ(pulse1.slot, 2);
  EXPECT_EQ(pulse1.position, 555.5f);

  WritePulse1Control(Sound(), 0x7F);  // duty 1: the restart uses slot 2's start
  EXPECT_EQ(pulse1.slot, Set().map[ChannelMapEntry::kSquare1]);
  EXPECT_EQ(pulse1.position, 120.0f);
}

TEST_F(SoundRegistersTest, PeriodBytesKeepTheirBits) {
  WritePulse1PeriodLow(Sound(), 0xAB);
  WritePulse1PeriodHigh(Sound(), 0xFD);  // only bits 0-2 count
  EXPECT_EQ(pulse1.period, 0x5ABu);
  WritePulse1PeriodLow(Sound(), 0x12);
  EXPECT_EQ(pulse1.period, 0x512u);
  pulse1.position = 555.5f;
  WritePulse1PeriodHigh(Sound(), 0x02);
  EXPECT_EQ(pulse1.period, 0x212u);
  EXPECT_EQ(pulse1.position, 555.5f) << "a period write restarts nothing";

  WritePulse2PeriodLow(Sound(), 0x34);
  WritePulse2PeriodHigh(Sound(), 0x07);
  EXPECT_EQ(Sound().registers.pulse2.period, 0x734u);
  WriteTrianglePeriodLow(Sound(), 0x56);
  WriteTrianglePeriodHigh(Sound(), 0x03);
  EXPECT_EQ(Sound().registers.triangle.period, 0x356u);
}

TEST_F(SoundRegistersTest, TriangleDurationFromLinearReloadAndLengthTable) {
  TriangleVoice& t = Sound().registers.triangle;
  const struct {
    uint8_t linear;
    uint8_t high;
    uint32_t before, after;
  } cases[] = {
      {0x0A, 0x08, 7, 2540},     // 10 x LengthTable[1] = 10 x 254
      {0x00, 0x08, 7, 0},        // no linear reload: no duration
      {0x7F, 0x0F, 7, 32258},    // the longest, 127 x 254; bits 0-2 are period
      {0x7F, 0xF8, 7, 127 * 30}, // LengthTable[31]
      {0x8A, 0x08, 7, 7},        // control 1: left alone
  };
  for (const auto& c : cases) {
    t.remaining = c.before;
    WriteTriangleLinear(Sound(), c.linear);
    WriteTrianglePeriodHigh(Sound(), c.high);
    EXPECT_EQ(t.remaining, c.after) << std::hex << int(c.linear) << " " << int(c.high);
    EXPECT_EQ(t.period >> 8, c.high & 7u);
  }
  // A later $4008 write does not change the duration already set.
  WriteTriangleLinear(Sound(), 0x0A);
  WriteTrianglePeriodHigh(Sound(), 0x08);
  WriteTriangleLinear(Sound(), 0x05);
  EXPECT_EQ(t.remaining, 2540u);
  EXPECT_EQ(t.control, 0);
  EXPECT_EQ(t.linear_reload, 5u);
}

TEST_F(SoundRegistersTest, LengthTableEntries) {
  EXPECT_EQ(LengthTable[0], 10u);
  EXPECT_EQ(LengthTable[1], 254u);
  EXPECT_EQ(LengthTable[8], 160u);
  EXPECT_EQ(LengthTable[24], 192u);
  EXPECT_EQ(LengthTable[31], 30u);
}

TEST_F(SoundRegistersTest, NoiseVolumeAndPeriod) {
  NoiseVoice& n = Sound().registers.noise;
  n.position = 555.5f;
  WriteNoiseVolume(Sound(), 0xF9);
  EXPECT_EQ(n.volume, 9);
  WriteNoiseVolume(Sound(), 0x0F);  // a rise: the noise voice has no rise rule
  EXPECT_EQ(n.position, 555.5f);
  WriteNoiseVolume(Sound(), 0xF0);  // volume 0 restarts, at the Noise entry's slot
  EXPECT_EQ(n.volume, 0);
  EXPECT_EQ(n.position, 140.0f);

  WriteNoisePeriod(Sound(), 0x8F);
  EXPECT_EQ(n.period_index, 15);
  WriteNoisePeriod(Sound(), 0x0F);
  EXPECT_EQ(n.period_index, 15);
  WriteNoisePeriod(Sound(), 0x73);
  EXPECT_EQ(n.period_index, 3);
}

TEST_F(SoundRegistersTest, SoundEnableAndStatus) {
  SoundRegisterFile& r = Sound().registers;
  EXPECT_EQ(ReadSoundStatus(Sound()), 0u) << "every voice is disabled after start-up";
  r.pulse1.position = r.pulse2.position = r.triangle.position = r.noise.position = 555.5f;

  WriteSoundEnable(Sound(), 0x1F);
  EXPECT_EQ(ReadSoundStatus(Sound()), 0x0Fu);
  for (float position : {r.pulse1.position, r.pulse2.position, r.triangle.position, r.noise.position})
    EXPECT_EQ(position, 555.5f) << "enabling moves nothing";

  // Each cleared bit disables its voice and returns it to its sample start;
  // the pulse voices are on slot 0, the triangle on 3 and the noise on 4.
  WriteSoundEnable(Sound(), 0xF5);  // pulse 2 and noise off
  EXPECT_EQ(ReadSoundStatus(Sound()), 0x05u);
  EXPECT_EQ(r.pulse1.position, 555.5f);
  EXPECT_EQ(r.pulse2.position, 100.0f);
  EXPECT_EQ(r.triangle.position, 555.5f);
  EXPECT_EQ(r.noise.position, 140.0f);

  // Already disabled voices are returned again.
  r.pulse2.position = 555.5f;
  r.triangle.remaining = 77;
  WriteSoundEnable(Sound(), 0x00);
  EXPECT_EQ(ReadSoundStatus(Sound()), 0u);
  EXPECT_EQ(r.pulse1.position, 100.0f);
  EXPECT_EQ(r.pulse2.position, 100.0f);
  EXPECT_EQ(r.triangle.position, 130.0f);
  EXPECT_EQ(r.triangle.remaining, 77u);
}

TEST_F(SoundRegistersTest, SlotsOutsideTheBankRestartAtZero) {
  Set().map[ChannelMapEntry::kTriangle] = kWaveSlots;
  Set().map[ChannelMapEntry::kNoise] = -1;
  pulse1.slot = 99;
  WriteSoundEnable(Sound(), 0);
  EXPECT_EQ(Sound().registers.triangle.position, 0.0f);
  EXPECT_EQ(Sound().registers.noise.position, 0.0f);
  EXPECT_EQ(pulse1.position, 0.0f);
}

}  // namespace
