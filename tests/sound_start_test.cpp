// Sound start-up and the reset: what SoundStart sets, what it leaves alone,
// and that ResetSound puts the whole sound side back to program start.
#include <gtest/gtest.h>

#include <cstring>

#include "sound/voices.h"
#include "sound_test_support.h"

namespace {

using namespace sound_test;

class SoundStartTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSound(); }
};

TEST_F(SoundStartTest, VoicesStartOnTheirFirstSlots) {
  FillSlot(0, 1000, 250, 0, 1000, 1.0f);  // a 0.25 start fraction of 1000 frames
  FillSlot(1, 1000, 111, 0, 1000, 1.0f);
  FillSlot(3, 1000, 333, 0, 1000, 1.0f);
  FillSlot(4, 1000, 444, 0, 1000, 1.0f);
  FillSlot(6, 1000, 666, 0, 1000, 1.0f);
  SoundRegisters.pulse1.slot = 5;
  SoundRegisters.pulse1.step = SoundRegisters.noise.step = 9.0f;
  SoundStart(kNoConfig, nullptr);
  const SoundRegisterFile& r = SoundRegisters;
  EXPECT_EQ(r.pulse1.slot, 0) << "slot 0 itself, not what Square0 names";
  EXPECT_EQ(r.pulse2.slot, 0);
  EXPECT_EQ(r.pulse1.position, 250.0f);
  EXPECT_EQ(r.pulse2.position, 250.0f);
  EXPECT_EQ(r.triangle.position, 333.0f);
  EXPECT_EQ(r.noise.position, 444.0f);
  for (float step : {r.pulse1.step, r.pulse2.step, r.triangle.step, r.noise.step}) EXPECT_EQ(step, 0.0f);
  EXPECT_EQ(ReadSoundStatus(), 0u);

  // The map as the configuration leaves it decides the triangle's and the
  // noise voice's starts.
  ChannelMap[Triangle] = 6;
  ChannelMap[Noise] = 1;
  SoundStart(kNoConfig, nullptr);
  EXPECT_EQ(r.triangle.position, 666.0f);
  EXPECT_EQ(r.noise.position, 111.0f);
}

TEST_F(SoundStartTest, NoiseTableRingHandOffAndReading) {
  OutputRing.frames[5] = StereoFrame{7, 8};
  uint8_t stream[2048 + 400];
  AudioCallback(nullptr, stream, sizeof stream);
  OutputRing.write_index = 200;
  SetSmoothResampling(1);
  SoundStart(kNoConfig, nullptr);
  EXPECT_EQ(OutputRing.read_index, 0u);
  EXPECT_EQ(OutputRing.write_index, 0u);
  EXPECT_EQ(BlocksPlayed(), 0u);
  EXPECT_EQ(BlocksDue(), 0u) << "eight blocks of silence to play";
  EXPECT_EQ(SmoothResampling, 0);
  EXPECT_EQ(OutputRing.frames[5].left, 7) << "the ring's contents stay";
  const uint32_t table[16] = {2560, 2400, 2240, 2080, 1920, 1760, 1600, 1440,
                              1280, 1120, 960,  800,  640,  480,  320,  160};
  EXPECT_EQ(std::memcmp(NoisePeriodTable, table, sizeof table), 0);
}

TEST_F(SoundStartTest, RegistersAndEchoAreLeftAsTheyAre) {
  WritePulse1Control(0xC9);
  SetPulse1Period(0x345);
  WriteTriangleLinear(0x85);
  WriteNoisePeriod(3);
  WriteSoundEnable(0x0F);
  SoundRegisters.triangle.remaining = 99;
  EchoLine.left[10] = 1234;
  EchoLine.echo_read_index = 10;
  EchoLine.echo_write_index = 9;
  SoundStart(kNoConfig, nullptr);
  const SoundRegisterFile& r = SoundRegisters;
  EXPECT_EQ(r.pulse1.volume, 9);
  EXPECT_EQ(r.pulse1.duty, 3);
  EXPECT_EQ(r.pulse1.period, 0x345u);
  EXPECT_EQ(r.triangle.linear_reload, 5u);
  EXPECT_EQ(r.triangle.control, 1);
  EXPECT_EQ(r.triangle.remaining, 99u);
  EXPECT_EQ(r.noise.period_index, 3);
  EXPECT_EQ(ReadSoundStatus(), 0x0Fu);
  EXPECT_EQ(EchoLine.left[10], 1234);
  EXPECT_EQ(EchoLine.echo_read_index, 10u);
  EXPECT_EQ(EchoLine.echo_write_index, 9u);
}

TEST_F(SoundStartTest, ResetPutsEverythingBackToProgramStart) {
  FillSlot(0, 1000, 0, 0, 1000, static_cast<float>(1000.0 / 4000.0), 40000);
  ChannelMap[Noise] = 0;
  SoundStart(kNoConfig, nullptr);
  WritePulse1Control(0x0F);
  SetPulse1Period(100);
  WriteSoundEnable(0x0F);
  SetSmoothResampling(1);
  SetMutedVoices(kVoiceNoise);
  RenderFrames(100);
  uint8_t stream[2048];
  for (int call = 0; call < 9; ++call) AudioCallback(nullptr, stream, sizeof stream);
  ASSERT_EQ(RingUnderruns(), 1u);

  ResetSound();
  static const SoundRegisterFile zero_voices{};
  EXPECT_EQ(std::memcmp(&SoundRegisters, &zero_voices, sizeof zero_voices), 0);
  for (uint32_t entry : NoisePeriodTable) EXPECT_EQ(entry, 0u);
  EXPECT_EQ(SmoothResampling, 0);
  EXPECT_EQ(BlocksPlayed(), 0u);
  EXPECT_EQ(RingUnderruns(), 0u);
  EXPECT_EQ(RingBlockPeaks(0).peak[0], 0);
  EXPECT_EQ(OutputRing.read_index, 0u);
  EXPECT_EQ(OutputRing.write_index, 0u);
  for (const StereoFrame& f : OutputRing.frames) ASSERT_EQ(f.left | f.right, 0);
  for (uint32_t i = 0; i < kEchoLength; ++i) ASSERT_EQ(EchoLine.left[i] | EchoLine.right[i], 0);
  EXPECT_EQ(EchoLine.echo_read_index, 0u);
  EXPECT_EQ(EchoLine.echo_write_index, 4095u);
  EXPECT_EQ(WaveBank[0].frames, 0u);
  EXPECT_EQ(std::memcmp(ChannelMap, kChannelMapDefaults, sizeof ChannelMap), 0);

  // Nothing muted any more: the same start-up sounds on both sides.
  FillSlot(4, 1000, 0, 0, 1000, static_cast<float>(1000.0 / 1280.0), 40000);
  SoundStart(kNoConfig, nullptr);
  WriteNoiseVolume(0x0F);
  WriteNoisePeriod(8);
  WriteSoundEnable(0x08);
  int16_t l, r;
  MixFrame(l, r);
  EXPECT_EQ(l, 1808) << "7233 x 0.25";
  EXPECT_EQ(r, 1808);
}

}  // namespace
