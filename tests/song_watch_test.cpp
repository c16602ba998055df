// The player's passes following each song's length: where each song ends,
// the fade and the move to the next song, and the frames before the fade
// exactly as without the watch (the look ahead at a rest puts the machine
// back).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/read_file.h"
#include "instruments/instrument_config.h"
#include "instruments/instrument_set.h"
#include "length/length_pass.h"
#include "length/song_watch.h"
#include "nsf/nsf_image.h"
#include "playback/fade.h"
#include "playback/machine.h"
#include "playback/player_loop.h"
#include "playback/song_start.h"
#include "playback/play_order.h"
#include "playback/play_rate.h"
#include "sound/output_ring.h"
#include "sound/sound_start.h"

using namespace chiptape;

namespace {

const std::string kTune = std::string(CHIPTAPE_TEST_TUNES_DIR) + "/lengths.nsf";
const std::string kConfig = std::string(CHIPTAPE_DEMO_DIR) + "/instruments.cfg";
constexpr uint64_t kFade = 5 * 44100;

struct Played {
  std::vector<StereoFrame> frames;
  std::vector<uint8_t> song_after_block;  // the song playing once each block is done
};

// blocks of the player's passes from song (zero-based), one block a pass,
// with the watch when given. The file is loaded as it is, without a play
// order: its own songs.
Played Play(uint8_t song, uint32_t blocks, SongWatch* watch, const std::string& tune = kTune,
            uint32_t sample_start = 0) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(ReadFileBytes(tune.c_str(), kNsfMaxVisibleSize, bytes, error)) << error;
  auto set = std::make_unique<InstrumentSet>();
  EXPECT_TRUE(LoadInstrumentConfig(kConfig.c_str(), *set, nullptr).ok());
  for (WaveSlot& slot : set->slots) slot.sample_start = std::min(sample_start, slot.frames);
  auto m = std::make_unique<Machine>();
  auto ring = std::make_unique<OutputRing>();
  LoadNsfBytes(m->memory, bytes);
  m->sound = StartedSound(*set);
  m->sound.smoothing = 1;
  if (watch != nullptr) {
    m->memory.listener = watch->listener();
    m->pass.observer = watch;
  }
  EXPECT_EQ(BeginPlayback(*m, song), StuckRoutine::kNone);
  if (watch != nullptr) watch->SongStarted(*m);
  Played played;
  uint8_t device[kBlockFrames * 4];
  for (uint32_t b = 0; b < blocks; ++b) {
    const uint32_t start = ring->write_index;
    AudioCallback(ring.get(), device, sizeof device);
    PlayerPass(*m, *ring, PlayerKey::kNone);
    for (uint32_t i = 0; i < kBlockFrames; ++i) played.frames.push_back(ring->FramesFrom(start + i)[0]);
    played.song_after_block.push_back(m->pass.current_song);
  }
  return played;
}

TEST(SongWatch, EachSongEndsWhereItsRuleSays) {
  const struct {
    const char* name;
    uint8_t song, next;
    uint64_t end;
  } cases[] = {
      {"exact loop", 0, 1, 400 * 720 + kFade},
      // Proven at call 1474, past 2 loops: the pass under way is the last.
      {"loop in the writes", 1, 2, 1600 * 720 + kFade},
      // Silent from call 62; the look ahead confirms it at the first call
      // 2 s later (185), when it is over already: the ramp from there.
      {"silence", 2, 3, 185 * 720 + kSilenceRampFrames},
      // The file's last song: the first follows.
      {"rest, then the loop", 6, 0, 400 * 720 + kFade},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SongWatch watch(LengthRules{}, kFade);
    const uint32_t blocks = static_cast<uint32_t>(c.end / kBlockFrames + 2);
    Played played = Play(c.song, blocks, &watch);
    ASSERT_TRUE(watch.end().has_value() || played.song_after_block.back() != c.song);
    // The next song starts at the first block's end past the end.
    const size_t last_block = (c.end + kBlockFrames - 1) / kBlockFrames - 1;
    EXPECT_EQ(played.song_after_block[last_block - 1], c.song);
    EXPECT_EQ(played.song_after_block[last_block], c.next);
  }
}

TEST(SongWatch, FadesOutOverTheLastFramesAndLeavesTheRestAsItWas) {
  const uint64_t end = 400 * 720 + kFade;
  const uint32_t blocks = static_cast<uint32_t>(end / kBlockFrames);
  SongWatch watch(LengthRules{}, kFade);
  Played watched = Play(6, blocks, &watch);
  Played plain = Play(6, blocks, nullptr);
  ASSERT_EQ(watched.frames.size(), plain.frames.size());
  for (uint64_t i = 0; i < watched.frames.size(); ++i) {
    const double gain = FadeGain(i, end, kFade);
    ASSERT_EQ(watched.frames[i].left, FadeSample(plain.frames[i].left, gain)) << i;
    ASSERT_EQ(watched.frames[i].right, FadeSample(plain.frames[i].right, gain)) << i;
  }
}

TEST(SongWatch, ASilenceOverAHeldLevelRampsItToZero) {
  // Both pulses at period 0 from call 181 on, holding the value at the
  // sample start (moved off the sample's first frame, which is 0): a level,
  // silent by the registers. The state repeats at once, so the end is known
  // at call 182, 1.2 s before it comes.
  SongWatch watch(LengthRules{}, kFade);
  const uint64_t end = 181 * 720 + kEchoTailFrames;
  Played played = Play(0, static_cast<uint32_t>(end / kBlockFrames + 2), &watch,
                       std::string(CHIPTAPE_TEST_TUNES_DIR) + "/endings.nsf", 300);
  EXPECT_EQ(played.song_after_block[(end + kBlockFrames - 1) / kBlockFrames - 1], 1);
  const int held = played.frames[end - kSilenceRampFrames - 1].left;
  EXPECT_NE(held, 0);
  EXPECT_NEAR(played.frames[end - kSilenceRampFrames / 2 - 1].left, held / 2, 100);
  EXPECT_EQ(played.frames[end - 1].left, 0);
  EXPECT_EQ(played.frames[end - 1].right, 0);
}

// Under the console rules the player's watch looks where the voiceless pass
// does (after each play call, at the frame that hears it), so a song ends in
// the player where the renderer's length puts it.
TEST(SongWatch, UnderTheConsoleRulesEndsWhereTheVoicelessPassSays) {
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(ReadFileBytes(kTune.c_str(), kNsfMaxVisibleSize, bytes, error)) << error;
  const PlayOrder order = PlayOrder::ForTune(LoadedTune{kTune, bytes, TuneInfo{}}, false);
  auto set = std::make_unique<InstrumentSet>();
  ASSERT_TRUE(LoadInstrumentConfig(kConfig.c_str(), *set, nullptr).ok());
  // (A loop in the writes is proven after the end it implies: the player
  // then ends later, under either rules.)
  for (uint32_t song : {0u, 3u}) {
    SCOPED_TRACE(song);
    SongStart start;
    start.order = &order;
    start.position = song;
    start.set = set.get();
    start.rules = SoundRules::kConsole;
    start.play_period = OwnPlayPeriod(order.tune(0));
    const LengthPassResult pass = RunLengthPass(LengthRules{}, start);
    ASSERT_TRUE(pass.found.has_value());
    const uint64_t end = pass.found->music_frames + kFade;

    SongWatch watch(LengthRules{}, kFade);
    start.listener = watch.listener();
    start.observer = &watch;
    auto m = std::make_unique<Machine>();
    auto ring = std::make_unique<OutputRing>();
    ASSERT_EQ(BeginSong(*m, start), StuckRoutine::kNone);
    watch.SongStarted(*m);
    uint8_t device[kBlockFrames * 4];
    for (uint64_t frames = 0; !watch.end() && frames < end; frames += kBlockFrames) {
      AudioCallback(ring.get(), device, sizeof device);
      PlayerPass(*m, *ring, PlayerKey::kNone);
    }
    ASSERT_TRUE(watch.end().has_value());
    EXPECT_EQ(watch.end()->frame, end) << watch.found_by();
  }
}

}  // namespace
