// The sound side at a song's start: what a started sound state holds, what a
// change of song leaves alone, and that a fresh set, sound state and ring are
// the program-start state.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "nsf/nsf_image.h"
#include "playback/machine.h"
#include "playback/song_start.h"
#include "sound/voices.h"
#include "sound_test_support.h"

namespace {

using namespace sound_test;

// Pins down the sound side's state at three moments: a song's start, a change of song and a full
// reset. The tests share one static bench (set, sound state, ring), so SetUp rebuilds it before
// each of them. A test first fills slots and the channel map, because StartedSound derives the
// voices' positions from the set at the moment of the call. It then compares the returned state, a
// Machine holding one, or the bench itself with the expected values.
class SoundStartTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSound(); }
};

TEST_F(SoundStartTest, VoicesStartOnTheirFirstSlots) {
  FillSlot(0, 1000, 250, 0, 1000, 1.0f);  // a 0.25 start fraction of 1000 frames
  // Each filled slot has its own start, so a position tells which slot it came from: 333 is slot 3
  // and 444 slot 4 under the default map, while 111 and 666 appear only once the map is changed.
  FillSlot(1, 1000, 111, 0, 1000, 1.0f);
  FillSlot(3, 1000, 333, 0, 1000, 1.0f);
  FillSlot(4, 1000, 444, 0, 1000, 1.0f);
  FillSlot(6, 1000, 666, 0, 1000, 1.0f);
  SoundState started = StartedSound(Set());
  const SoundRegisterFile& r = started.registers;
  EXPECT_EQ(r.pulse1.slot, 0) << "slot 0 itself, not what Square0 names";
  EXPECT_EQ(r.pulse2.slot, 0);
  EXPECT_EQ(r.pulse1.position, 250.0f);
  EXPECT_EQ(r.pulse2.position, 250.0f);
  EXPECT_EQ(r.triangle.position, 333.0f);
  EXPECT_EQ(r.noise.position, 444.0f);
  for (float step : {r.pulse1.step, r.pulse2.step, r.triangle.step, r.noise.step}) EXPECT_EQ(step, 0.0f);
  EXPECT_EQ(ReadSoundStatus(started), 0u);

  // The map as the configuration leaves it decides the triangle's and the
  // noise voice's starts.
  Set().map[ChannelMapEntry::kTriangle] = 6;
  Set().map[ChannelMapEntry::kNoise] = 1;
  started = StartedSound(Set());
  EXPECT_EQ(started.registers.triangle.position, 666.0f);
  EXPECT_EQ(started.registers.noise.position, 111.0f);
}

TEST_F(SoundStartTest, NoiseTableRingHandOffAndReading) {
  OutputRing& ring = Ring();
  // 2448 bytes are 612 frames of 4 bytes: one whole block of 512 and 100 frames of the next, so
  // the hand-off has counts to clear.
  uint8_t stream[2048 + 400];
  AudioCallback(&ring, stream, sizeof stream);
  EXPECT_EQ(ring.BlocksPlayed(), 1u);
  ring.StartHandOff();
  EXPECT_EQ(ring.write_index, 0u);
  EXPECT_EQ(ring.BlocksPlayed(), 0u);
  EXPECT_EQ(ring.BlocksDue(), 0u) << "eight blocks of silence to play";
  Sound().smoothing = 1;
  EXPECT_EQ(StartedSound(Set()).smoothing, 0);
  // Entry i is 160 x (16 - i), so index 8 gives 1280. The memcmp also requires the table's entries
  // to be 32 bits wide.
  const uint32_t table[16] = {2560, 2400, 2240, 2080, 1920, 1760, 1600, 1440,
                              1280, 1120, 960,  800,  640,  480,  320,  160};
  EXPECT_EQ(std::memcmp(kNoisePeriodTable.data(), table, sizeof table), 0);
}

// A change of song starts the tune's init again and leaves the sound side
// as it is: the registers until init writes them, and the echo.
TEST_F(SoundStartTest, ChangingSongLeavesRegistersAndEchoAsTheyAre) {
  // init and play are a single RTS each.
  std::vector<uint8_t> nsf(kNsfHeaderSize, 0);
  nsf.push_back(0x60);
  // Addresses are stored low byte first, so setting only the high bytes makes load, init and play
  // all 0x8000, where the RTS lands.
  nsf[kNsfLoadAddress + 1] = 0x80;
  nsf[kNsfInitAddress + 1] = 0x80;
  nsf[kNsfPlayAddress + 1] = 0x80;
  auto m = std::make_unique<Machine>();
  ASSERT_TRUE(LoadNsfBytes(m->memory, nsf).ok());
  m->sound = StartedSound(Set());
  ASSERT_EQ(BeginPlayback(*m, 0), StuckRoutine::kNone);
  SoundState& s = m->sound;
  WritePulse1Control(s, 0xC9);
  WritePulse1PeriodLow(s, 0x45);
  WritePulse1PeriodHigh(s, 0x03);
  WriteTriangleLinear(s, 0x85);
  WriteNoisePeriod(s, 3);
  // Set directly in the records. The indexes 10 and 9 differ from a fresh echo's 0 and 4095, so a
  // cleared echo would show.
  s.registers.triangle.remaining = 99;
  s.echo.left[10] = 1234;
  s.echo.echo_read_index = 10;
  s.echo.echo_write_index = 9;
  // Init returns at once and writes no register, so a changed value below could only come from
  // ChangeSong itself.
  ASSERT_EQ(ChangeSong(*m, 1), StuckRoutine::kNone);
  const SoundRegisterFile& r = s.registers;
  // 0xC9 splits into duty 3 (top two bits) and volume 9 (low four); 0x85 into control 1 and reload
  // 5.
  EXPECT_EQ(r.pulse1.volume, 9);
  EXPECT_EQ(r.pulse1.duty, 3);
  EXPECT_EQ(r.pulse1.period, 0x345u);
  EXPECT_EQ(r.triangle.linear_reload, 5u);
  EXPECT_EQ(r.triangle.control, 1);
  EXPECT_EQ(r.triangle.remaining, 99u);
  EXPECT_EQ(r.noise.period_index, 3);
  EXPECT_EQ(ReadSoundStatus(s), 0x0Fu) << "the song's start enables the four voices";
  EXPECT_EQ(s.echo.left[10], 1234);
  EXPECT_EQ(s.echo.echo_read_index, 10u);
  EXPECT_EQ(s.echo.echo_write_index, 9u);
}

TEST_F(SoundStartTest, ResetPutsEverythingBackToProgramStart) {
  // Period 100 x 40 x 0.25 is 1000, so pulse 1 steps one frame per output frame.
  FillSlot(0, 1000, 0, 0, 1000, static_cast<float>(1000.0 / 4000.0), 40000);
  Set().map[ChannelMapEntry::kNoise] = 0;
  StartSound();
  WritePulse1Control(Sound(), 0x0F);
  SetPulse1Period(100);
  WriteSoundEnable(Sound(), 0x0F);
  Sound().smoothing = 1;
  Sound().muted = VoiceBit(Voice::kNoise);
  Ring().keeps_peaks = true;
  RenderFrames(Sound(), Ring(), 100);
  uint8_t stream[2048];
  // Eight calls use up the initial silence. The 100 rendered frames complete no block, so the
  // ninth call underruns.
  for (int call = 0; call < 9; ++call) AudioCallback(&Ring(), stream, sizeof stream);
  ASSERT_EQ(Ring().Underruns(), 1u);

  ResetSound();
  // The comparison is byte for byte, padding included, and static storage starts out zeroed.
  static const SoundRegisterFile zero_voices{};
  EXPECT_EQ(std::memcmp(&Sound().registers, &zero_voices, sizeof zero_voices), 0);
  EXPECT_EQ(Sound().smoothing, 0);
  EXPECT_EQ(Ring().BlocksPlayed(), 0u);
  EXPECT_EQ(Ring().Underruns(), 0u);
  EXPECT_FALSE(Ring().keeps_peaks);
  EXPECT_EQ(Ring().BlockPeaks(0).peak[0], 0);
  EXPECT_EQ(Ring().write_index, 0u);
  for (uint32_t i = 0; i < kRingFrames; ++i) ASSERT_EQ(Ring().FramesFrom(i)->left | Ring().FramesFrom(i)->right, 0);
  const EchoLineData& echo = Sound().echo;
  for (uint32_t i = 0; i < kEchoLength; ++i) ASSERT_EQ(echo.left[i] | echo.right[i], 0);
  EXPECT_EQ(echo.echo_read_index, 0u);
  EXPECT_EQ(echo.echo_write_index, 4095u);
  EXPECT_EQ(Set().slots[0].frames, 0u);
  for (int e = 0; e < kChannelMapEntries; ++e) EXPECT_EQ(Set().map.slots[e], kMapEntryRows[e].default_slot);

  // Nothing muted any more: the same start-up sounds on both sides.
  FillSlot(4, 1000, 0, 0, 1000, static_cast<float>(1000.0 / 1280.0), 40000);
  StartSound();
  WriteNoiseVolume(Sound(), 0x0F);
  WriteNoisePeriod(Sound(), 8);
  WriteSoundEnable(Sound(), 0x08);
  int16_t l, r;
  // Noise was muted and mapped to slot 0, which is now empty, so either setting surviving the
  // reset would give 0 here. The stored 40000 reads as 40000 - 32767 = 7233, full volume keeps it,
  // and a quarter of it, 1808.25, is cut to 1808.
  MixFrame(Sound(), l, r);
  EXPECT_EQ(l, 1808) << "7233 x 0.25";
  EXPECT_EQ(r, 1808);
}

}  // namespace
