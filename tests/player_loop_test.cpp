// The main loop's pass: keys, pause, the blocks due, and the play timer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "nsf/nsf_image.h"
#include "nsf/tune_driver.h"
#include "playback/machine.h"
#include "playback/player_loop.h"
#include "sound/output_ring.h"
#include "sound/sound_start.h"

using namespace chiptape;

namespace {

class PlayerLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m = std::make_unique<Machine>();
    ring = std::make_unique<OutputRing>();
    // init is a single RTS at $8000; play at $8001 counts its calls in $00.
    std::vector<uint8_t> nsf = {0x60, 0xE6, 0x00, 0x60};
    nsf.insert(nsf.begin(), kNsfHeaderSize, 0);
    nsf[kNsfLoadAddress + 1] = 0x80;
    nsf[kNsfInitAddress + 1] = 0x80;
    nsf[kNsfPlayAddress] = 0x01;
    nsf[kNsfPlayAddress + 1] = 0x80;
    ASSERT_TRUE(LoadNsfBytes(m->memory, nsf).ok());
    m->sound = StartedSound(EmptyInstrumentSet());
    m->sound.smoothing = 1;
    ASSERT_EQ(BeginPlayback(*m, 0), StuckRoutine::kNone);
  }

  // The device's part: take one block and raise the flag.
  void DeviceTakesBlock() {
    uint8_t buffer[kBlockFrames * 4];
    AudioCallback(ring.get(), buffer, sizeof buffer);
  }
  PassResult PlayerPass(PlayerKey key) { return chiptape::PlayerPass(*m, *ring, key); }
  uint8_t PlayCalls() const { return m->memory.work_ram[0]; }

  std::unique_ptr<Machine> m;
  std::unique_ptr<OutputRing> ring;
};

TEST_F(PlayerLoopTest, StartingSongComesFromTheHeader) {
  const struct { uint8_t header; uint8_t song; } cases[] = {{0, 0}, {1, 0}, {3, 2}, {255, 254}};
  for (const auto& c : cases) {
    m->memory.image.header[kNsfStartingSong] = c.header;
    EXPECT_EQ(StartingSong(*m), c.song) << int(c.header);
  }
}

TEST_F(PlayerLoopTest, SongKeysStepWithinZeroTo255AndAlwaysRestart) {
  const struct { uint8_t from; PlayerKey key; uint8_t to; } cases[] = {
      {0, PlayerKey::kPreviousSong, 0},   {3, PlayerKey::kPreviousSong, 2},
      {5, PlayerKey::kNextSong, 6},       {254, PlayerKey::kNextSong, 255},
      {255, PlayerKey::kNextSong, 255},
  };
  for (const auto& c : cases) {
    m->pass.position = c.from;  // without a playlist, the song itself
    m->memory.stub[1] = 0xEE;
    DeviceTakesBlock();
    PassResult pass = PlayerPass(c.key);
    EXPECT_EQ(m->pass.current_song, c.to) << int(c.from);
    EXPECT_EQ(m->memory.stub[1], c.to) << "the song's init ran";
    // A song change ends the pass: the due block waits for the next one.
    EXPECT_EQ(pass.blocks, 0u);
    EXPECT_FALSE(pass.quit);
    EXPECT_EQ(PlayerPass(PlayerKey::kNone).blocks, 1u);
  }
}

// The player's choice and the resampler's reading are one field of the
// sound state.
TEST_F(PlayerLoopTest, SmoothingKeyFlipsTheResampler) {
  EXPECT_EQ(m->sound.smoothing, 1);
  PlayerPass(PlayerKey::kToggleSmoothing);
  EXPECT_EQ(m->sound.smoothing, 0);
  PlayerPass(PlayerKey::kToggleSmoothing);
  EXPECT_EQ(m->sound.smoothing, 1);
}

TEST_F(PlayerLoopTest, EscapeEndsTheSamePassAfterItsDueBlock) {
  PassResult idle = PlayerPass(PlayerKey::kEscape);
  EXPECT_TRUE(idle.quit);
  EXPECT_EQ(idle.blocks, 0u);

  m->pass = PassState{};
  DeviceTakesBlock();
  PassResult due = PlayerPass(PlayerKey::kEscape);
  EXPECT_TRUE(due.quit);
  EXPECT_EQ(due.blocks, 1u);
}

TEST_F(PlayerLoopTest, OtherKeysChangeNothing) {
  m->pass.current_song = 4;
  PassResult pass = PlayerPass(PlayerKey::kOther);
  EXPECT_FALSE(pass.quit);
  EXPECT_EQ(pass.blocks, 0u);
  EXPECT_EQ(m->pass.current_song, 4);
  EXPECT_EQ(m->sound.smoothing, 1);
}

// A pass renders one block for each block the device has finished since the
// last one, however many that is, so a stall shorter than the ring costs no
// lead: after it the writer is eight blocks ahead again.
TEST_F(PlayerLoopTest, APassMakesUpEveryBlockTheDeviceFinished) {
  EXPECT_EQ(PlayerPass(PlayerKey::kNone).blocks, 0u);
  EXPECT_EQ(ring->write_index, 0u);

  DeviceTakesBlock();
  EXPECT_EQ(PlayerPass(PlayerKey::kNone).blocks, 1u);
  EXPECT_EQ(ring->write_index, 512u);
  EXPECT_EQ(m->pass.frames_rendered, 512u);
  EXPECT_EQ(PlayerPass(PlayerKey::kNone).blocks, 0u);

  for (int call = 0; call < 7; ++call) DeviceTakesBlock();
  EXPECT_EQ(PlayerPass(PlayerKey::kNone).blocks, 7u);
  EXPECT_EQ(ring->BlocksDue(), 0u);
  EXPECT_EQ(m->pass.frames_rendered, 8u * 512u);
  EXPECT_EQ(ring->write_index, 0u);

  // Half a block taken is not a block finished.
  uint8_t half[kBlockFrames * 2];
  AudioCallback(ring.get(), half, sizeof half);
  EXPECT_EQ(PlayerPass(PlayerKey::kNone).blocks, 0u);
  AudioCallback(ring.get(), half, sizeof half);
  EXPECT_EQ(PlayerPass(PlayerKey::kNone).blocks, 1u);
}

// The device's stream while a pass pauses and resumes: while paused nothing
// is rendered and play is not called, and after it the frames go on exactly
// as they would have without the pause.
TEST_F(PlayerLoopTest, PauseRendersNothingAndResumesWithTheNextFrame) {
  auto play_blocks = [this](int blocks, std::vector<uint8_t>& heard) {
    for (int b = 0; b < blocks; ++b) {
      uint8_t buffer[kBlockFrames * 4];
      AudioCallback(ring.get(), buffer, sizeof buffer);
      heard.insert(heard.end(), buffer, buffer + sizeof buffer);
      PlayerPass(PlayerKey::kNone);
    }
  };
  std::vector<uint8_t> straight;
  play_blocks(40, straight);

  SetUp();
  std::vector<uint8_t> paused;
  play_blocks(15, paused);
  const uint8_t calls = m->memory.work_ram[0];
  const uint64_t frames = m->pass.frames_rendered;
  EXPECT_EQ(PlayerPass(PlayerKey::kPause).blocks, 0u);
  EXPECT_TRUE(m->pass.paused);
  // A block the device finished as the pause began waits for the resume.
  uint8_t buffer[kBlockFrames * 4];
  AudioCallback(ring.get(), buffer, sizeof buffer);
  paused.insert(paused.end(), buffer, buffer + sizeof buffer);
  for (int pass = 0; pass < 5; ++pass) EXPECT_EQ(PlayerPass(PlayerKey::kNone).blocks, 0u);
  EXPECT_EQ(PlayerPass(PlayerKey::kToggleSmoothing).blocks, 0u);
  PlayerPass(PlayerKey::kToggleSmoothing);
  EXPECT_EQ(m->pass.frames_rendered, frames);
  EXPECT_EQ(m->memory.work_ram[0], calls) << "play is not called while paused";

  EXPECT_EQ(PlayerPass(PlayerKey::kPause).blocks, 1u);
  EXPECT_FALSE(m->pass.paused);
  play_blocks(24, paused);
  EXPECT_EQ(paused, straight);
  EXPECT_EQ(m->pass.song_frames, m->pass.frames_rendered);
}

TEST_F(PlayerLoopTest, PlayRoutineFollowsEvery720thFrameAcrossSongChanges) {
  DeviceTakesBlock();
  PlayerPass(PlayerKey::kNone);
  EXPECT_EQ(PlayCalls(), 0);
  EXPECT_EQ(m->pass.play_timer, 512u);
  DeviceTakesBlock();
  PlayerPass(PlayerKey::kNone);
  EXPECT_EQ(PlayCalls(), 1) << "the 720th frame falls in the second block";
  EXPECT_EQ(m->pass.play_timer, 1024u - 720u);

  m->pass.play_timer = 700;
  PlayerPass(PlayerKey::kNextSong);
  EXPECT_EQ(m->pass.song_frames, 0u) << "the song's time starts again";
  EXPECT_EQ(PlayCalls(), 0) << "the new song's init cleared RAM";
  EXPECT_EQ(m->pass.play_timer, 700u) << "a song change keeps the timer";
  DeviceTakesBlock();
  PlayerPass(PlayerKey::kNone);
  EXPECT_EQ(PlayCalls(), 1);
  EXPECT_EQ(m->pass.play_timer, 512u - 20u);
  for (int block = 0; block < 45; ++block) {
    DeviceTakesBlock();
    PlayerPass(PlayerKey::kNone);
  }
  // The timer stood at 492 after the first call; one more call per 720 frames.
  EXPECT_EQ(PlayCalls(), 1 + (492 + 45 * 512) / 720);
}

// --tempo header: play after frame ceil(k x period) for the k-th call.
TEST_F(PlayerLoopTest, PlayRoutineFollowsTheHeadersRate) {
  const PlayPeriod ntsc = PlayPeriodOfMicroseconds(16639);
  EXPECT_EQ(ntsc, (PlayPeriod{7337799, 10000}));  // 733.7799 frames
  EXPECT_EQ(PlayPeriodOfMicroseconds(20000), (PlayPeriod{882, 1}));
  m->pass.play_period = ntsc;
  for (int block = 0; block < 200; ++block) {
    DeviceTakesBlock();
    PlayerPass(PlayerKey::kNone);
    uint64_t calls = 0;
    while (FrameOfPlayCall(ntsc, calls + 1) <= m->pass.frames_rendered) ++calls;
    ASSERT_EQ(PlayCalls(), calls % 256) << "after block " << block;
  }
}

TEST_F(PlayerLoopTest, HeaderRateIsTheRegionsSpeedField) {
  const struct { uint8_t video; uint16_t ntsc, pal; uint32_t microseconds; } cases[] = {
      {0, 16639, 19997, 16639}, {1, 16639, 20000, 20000}, {3, 17000, 20000, 17000},  // dual: NTSC
      {0, 0, 20000, 16639},     {1, 16639, 0, 19997},
  };
  for (const auto& c : cases) {
    uint8_t header[kNsfHeaderSize] = {};
    header[kNsfVideo] = c.video;
    header[kNsfNtscSpeed] = c.ntsc & 0xFF;
    header[kNsfNtscSpeed + 1] = c.ntsc >> 8;
    header[kNsfPalSpeed] = c.pal & 0xFF;
    header[kNsfPalSpeed + 1] = c.pal >> 8;
    EXPECT_EQ(HeaderPlayMicroseconds(header), c.microseconds) << int(c.video) << " " << c.ntsc << " " << c.pal;
  }
}

TEST_F(PlayerLoopTest, AStuckPlayRoutineEndsTheLoop) {
  // play at $8001 becomes JMP $8001.
  std::vector<uint8_t> file = *m->memory.image.file;
  file[kNsfHeaderSize + 1] = 0x4C;
  file[kNsfHeaderSize + 2] = 0x01;
  file[kNsfHeaderSize + 3] = 0x80;
  LoadNsfBytes(m->memory, file);
  DeviceTakesBlock();
  EXPECT_FALSE(PlayerPass(PlayerKey::kNone).quit);
  DeviceTakesBlock();
  PassResult pass = PlayerPass(PlayerKey::kNone);
  EXPECT_TRUE(pass.quit);
  EXPECT_EQ(pass.stuck, StuckRoutine::kPlay);
  EXPECT_EQ(m->pass.frames_rendered, 720u);
}

}  // namespace
