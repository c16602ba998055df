// The DMC's test tunes under the console rules: a sample fetched through the
// bank in force (the same address giving other bytes once the bank is
// switched), played once, started again and looped, and a ramp streamed
// through $4011 by a timed loop; the level the unit keeps and the DPCM voice
// that plays it without its offset.
#include <gtest/gtest.h>

#include <cstdlib>

#include "console_tune_run.h"

namespace {

using namespace console_tunes;

uint8_t Level(const ConsoleSong& s) { return s.m->sound.console.DmcNow().level; }
bool Playing(const ConsoleSong& s) { return s.m->sound.console.DmcNow().playing; }
// What the DPCM voice adds to the frame just rendered, with the echo left
// out and no other voice sounding in these tunes.
int DpcmValue(const ConsoleSong& s) { return s.frames.back().left + s.frames.back().right; }
// A song whose every frame is kept, without the echo.
struct DmcSong : ConsoleSong {
  DmcSong(const char* tune, uint32_t song) : ConsoleSong(tune, song) { m->sound.no_echo = true; }
  void Through(uint64_t last) { ConsoleSong::Through(last, true); }
  void Next() { ConsoleSong::Next(true); }
};

// From frame `from` through `to`, the level moves in one direction only, by
// at most one delta (2) a frame, as a rate-15 sample can; it ends at `end`.
void ExpectCourse(DmcSong& s, uint64_t from, uint64_t to, int direction, uint8_t end) {
  s.Through(from);
  for (uint64_t f = from + 1; f <= to; ++f) {
    const int before = Level(s);
    s.Next();
    const int step = (Level(s) - before) * direction;
    ASSERT_TRUE(step == 0 || step == 2) << "frame " << f << ": " << before << " to " << int(Level(s));
  }
  EXPECT_EQ(Level(s), end);
}

TEST(ConsoleDmcTunesTest, SampleFromASwitchedBankStartedAgain) {
  DmcSong s("dpcm_bank", 1);
  s.Through(1);
  EXPECT_EQ(Level(s), 64) << "$4011 before the start";
  s.Through(3);
  EXPECT_TRUE(Playing(s));
  // Bank 1's $FF bytes take the level up to 126, the highest an even level
  // reaches; the 17 bytes (136 bits of 54 cycles) end well before call 20.
  ExpectCourse(s, 1, 100, +1, 126);
  s.Through(400);
  EXPECT_FALSE(Playing(s));
  EXPECT_EQ(s.m->sound.console.PeekStatus() & 0x10, 0);
  const uint64_t call20 = FrameOf(PlayCycle(20));
  s.Through(call20 - 1);
  EXPECT_EQ(Level(s), 126) << "the level holds after the sample";
  EXPECT_EQ(DpcmValue(s), 0) << "a held level is no offset";
  // Started again at the same address, now bank 2's: $00 bytes take it to 0.
  s.Through(call20 + 2);
  EXPECT_TRUE(Playing(s));
  ExpectCourse(s, call20 + 2, call20 + 200, -1, 0);
  s.Through(call20 + 400);
  EXPECT_FALSE(Playing(s));
  EXPECT_EQ(Level(s), 0);
}

TEST(ConsoleDmcTunesTest, LoopedSampleFetchesFromTheBankInForce) {
  DmcSong s("dpcm_bank", 2);
  ExpectCourse(s, 1, 100, +1, 126);
  const uint64_t call20 = FrameOf(PlayCycle(20));
  // The loop never ends: the level holds at 126 on its $FF bytes.
  for (uint64_t f = 101; f < call20; f += 50) {
    s.Through(f);
    ASSERT_TRUE(Playing(s)) << "frame " << f;
    ASSERT_EQ(s.m->sound.console.PeekStatus() & 0x10, 0x10) << "frame " << f;
    ASSERT_EQ(Level(s), 126) << "frame " << f;
  }
  // Its later fetches come from bank 2, still looping.
  ExpectCourse(s, call20, call20 + 400, -1, 0);
  EXPECT_TRUE(Playing(s));
}

TEST(ConsoleDmcTunesTest, DpcmVoiceFollowsTheLevelsChanges) {
  DmcSong s("dpcm_bank", 1);
  // Rising, the voice is above its reference; falling, below; held, at 0.
  int highest = 0, lowest = 0;
  const uint64_t call20 = FrameOf(PlayCycle(20));
  for (uint64_t f = 0; f < call20 + 2 * 44100 / 10; ++f) {
    s.Next();
    if (f < 100) highest = std::max(highest, DpcmValue(s));
    if (f > call20) lowest = std::min(lowest, DpcmValue(s));
  }
  // The mix holds a lone voice within +-16382 (both sides together): the
  // rise of 62 levels and the fall of 126 reach far into that.
  EXPECT_GT(highest, 8000);
  EXPECT_LT(lowest, -8000);
  s.Through(call20 + 44100);
  EXPECT_EQ(DpcmValue(s), 0);
}

// dac_ramp writes X to $4011 every 60 cycles from cycle 14 on: the level at
// each frame's start is the count of writes landed by then, modulo 128.
TEST(ConsoleDmcTunesTest, RampFromATimedLoopHasTheLoopsSlope) {
  DmcSong s("dac_ramp", 1);
  int before = 0;
  uint32_t falls = 0;
  const uint64_t frames = 2000;
  for (uint64_t f = 0; f < frames; ++f) {
    s.Next();
    const uint64_t start = StartOf(f);
    const uint64_t writes = start < 14 ? 0 : (start - 14) / 60 + 1;
    const uint8_t want = writes == 0 ? 0 : static_cast<uint8_t>((writes - 1) & 127);
    ASSERT_EQ(Level(s), want) << "frame " << f;
    // The voice, the level's mean over each frame less its slow reference,
    // rises with the ramp and falls only where it starts over (the frames
    // with the wrap in their mean); the mean of a frame with several writes
    // weighs each level by its cycles.
    const uint64_t in_ramp = writes == 0 ? 0 : (writes - 1) % 128;
    const bool near_wrap = f > 2 && in_ramp * 60 < 3 * 41 + 60;
    if (DpcmValue(s) < before) {
      ++falls;
      EXPECT_TRUE(near_wrap) << "frame " << f;
    }
    before = DpcmValue(s);
  }
  // 2000 frames are 81,161 cycles: ten wraps of 7,680.
  EXPECT_GE(falls, 10u);
  EXPECT_LE(falls, 20u);
  EXPECT_EQ(s.m->pass.console.routine, ConsoleClock::Routine::kInit) << "init still runs";
}

}  // namespace
