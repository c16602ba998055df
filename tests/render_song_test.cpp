// One song rendered through the player's pass logic: how many frames, when
// the --keys presses are taken, and that a render starts from scratch.
#include <gtest/gtest.h>

#include <vector>

#include "nsf/nsf_image.h"
#include "playback/machine.h"
#include "render/render_song.h"

using namespace chiptape;

namespace {

// init and play are a single RTS at $8000; three songs, starting at 2.
std::vector<uint8_t> RtsTune() {
  std::vector<uint8_t> nsf(kNsfHeaderSize + 1, 0);
  nsf[kNsfSongCount] = 3;
  nsf[kNsfStartingSong] = 2;
  nsf[kNsfLoadAddress + 1] = 0x80;
  nsf[kNsfInitAddress + 1] = 0x80;
  nsf[kNsfPlayAddress + 1] = 0x80;
  nsf[kNsfHeaderSize] = 0x60;
  return nsf;
}

// The render's machine as each piece is handed over.
struct Seen {
  uint64_t frames_after;  // frames handed over, this piece included
  uint8_t song;
  uint8_t smoothing;
  uint64_t frames_rendered;
  uint32_t ring_write_index;
};

class RenderSongTest : public ::testing::Test {
 protected:
  std::vector<Seen> Render(uint64_t frames, const std::vector<KeyPress>& keys, uint8_t song = 1) {
    job_.order = &order_;
    job_.position = song;
    job_.frames = frames;
    job_.keys = &keys;
    const Machine* m = nullptr;
    job_.machine_made = [&](const Machine& made, const OutputRing& ring) {
      m = &made;
      ring_ = &ring;
    };
    std::vector<Seen> seen;
    uint64_t total = 0;
    result_ = RenderSong(job_, [&](const StereoFrame*, uint32_t count) {
      total += count;
      seen.push_back(Seen{total, m->pass.current_song, m->sound.smoothing, m->pass.frames_rendered,
                          ring_->write_index});
      return true;
    });
    return seen;
  }

  PlayOrder order_ = PlayOrder::ForTune(LoadedTune{"rts.nsf", RtsTune(), TuneInfo{}}, true);
  SongRender job_;
  SongRenderResult result_;
  const OutputRing* ring_ = nullptr;
};

TEST_F(RenderSongTest, HandsOverWholeBlocksAndCutsTheLastToTheLength) {
  const struct { uint64_t frames; size_t pieces; uint64_t last; } cases[] = {
      {0, 0, 0}, {1, 1, 1}, {512, 1, 512}, {513, 2, 513}, {44100, 87, 44100}};
  for (const auto& c : cases) {
    std::vector<Seen> seen = Render(c.frames, {});
    EXPECT_EQ(result_.frames, c.frames);
    EXPECT_EQ(result_.stuck, StuckRoutine::kNone);
    ASSERT_EQ(seen.size(), c.pieces) << c.frames;
    if (!seen.empty()) {
      EXPECT_EQ(seen.back().frames_after, c.last);
    }
  }
}

TEST_F(RenderSongTest, KeysAreTakenOnceTheirBlockCountIsRendered) {
  // Song 1 (zero-based) to start; d twice before the first block, a after
  // two blocks, f after three; keys past the end are never taken.
  std::vector<Seen> seen = Render(5 * 512, {{0, PlayerKey::kNextSong},
                                            {0, PlayerKey::kNextSong},
                                            {2, PlayerKey::kPreviousSong},
                                            {3, PlayerKey::kToggleSmoothing},
                                            {5, PlayerKey::kNextSong}});
  ASSERT_EQ(seen.size(), 5u);
  const uint8_t songs[5] = {3, 3, 2, 2, 2};
  const uint8_t smoothing[5] = {1, 1, 1, 0, 0};
  for (int b = 0; b < 5; ++b) {
    EXPECT_EQ(seen[b].song, songs[b]) << "block " << b;
    EXPECT_EQ(seen[b].smoothing, smoothing[b]) << "block " << b;
  }
  EXPECT_EQ(seen.back().song, 2) << "the machine as the render ends";
}

TEST_F(RenderSongTest, EveryRenderStartsFromTheProgramStartState) {
  job_.smoothing = false;
  std::vector<Seen> seen = Render(3000, {{1, PlayerKey::kNextSong}});
  ASSERT_FALSE(seen.empty());
  uint64_t first_frames = seen.back().frames_rendered;
  EXPECT_EQ(first_frames, 3072u);  // whole blocks, the last one cut
  job_.smoothing = true;
  seen = Render(600, {});
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().frames_rendered, 1024u);
  EXPECT_EQ(seen.front().song, 1);
  EXPECT_EQ(seen.front().smoothing, 1);
  EXPECT_EQ(seen.back().ring_write_index, 1024u);
}

}  // namespace
