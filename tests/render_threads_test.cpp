// One song rendered on several threads gives the one-thread render's frames,
// bit for bit: under both sets of rules, with the chips, DPCM samples, a
// triangle's counted notes, a play routine that gets stuck, a start past
// the song's beginning and a fade; and a sink that refuses a block stops
// every thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "instruments/instrument_set.h"
#include "playback/play_order.h"
#include "playback/player_loop.h"
#include "render/song_threads.h"

using namespace chiptape;

namespace {

std::unique_ptr<InstrumentSet> RampSet() {
  auto set = std::make_unique<InstrumentSet>();
  for (int32_t slot = 0; slot < 5; ++slot) {
    WaveSlot& s = set->slots[slot];
    s.frames = 3000 + 500 * static_cast<uint32_t>(slot);
    s.sample_start = 17 * static_cast<uint32_t>(slot);
    s.loop_start = 200;
    s.loop_end = s.frames;
    s.freq_modifier = 0.04f + 0.01f * static_cast<float>(slot);
    for (uint32_t i = 0; i < s.frames; ++i) {
      WriteSample(*set, slot, i, static_cast<uint16_t>(kSampleOffset + ((i * (5 + slot)) % 16000) - 8000));
    }
  }
  PrepareSums(*set);
  return set;
}

std::vector<StereoFrame> Render(const SongRender& job, uint32_t threads, SongRenderResult& result) {
  std::vector<StereoFrame> out;
  result = RenderSongOnThreads(job, [&](const StereoFrame* frames, uint32_t count) {
    out.insert(out.end(), frames, frames + count);
    return true;
  }, threads);
  return out;
}

struct Job {
  PlayOrder order;
  SongRender render;
};

std::unique_ptr<Job> JobFor(const char* tune, SoundRules rules, const InstrumentSet& set) {
  auto job = std::make_unique<Job>();
  std::vector<std::string> warnings;
  std::string error;
  EXPECT_TRUE(LoadPlayOrder(std::string(CHIPTAPE_TEST_TUNES_DIR) + "/" + tune, true, job->order, warnings, error,
                            rules))
      << error;
  SongRender& r = job->render;
  r.order = &job->order;
  r.set = &set;
  r.rules = rules;
  r.start = 3000;
  r.frames = 44100 * 6;  // past the one-thread limit, and several chunks
  r.fade_frames = 44100;
  r.play_period = PlayPeriodOfMicroseconds(HeaderPlayMicroseconds(job->order.tune(0).image.data()));
  return job;
}

TEST(SongThreads, FramesAreTheOneThreadRender) {
  const auto set = RampSet();
  const struct {
    const char* tune;
    SoundRules rules;
    bool smoothing;
  } cases[] = {
      {"switching.nsf", SoundRules::kSpec, true},     {"switching.nsf", SoundRules::kConsole, true},
      {"still.nsf", SoundRules::kSpec, false},        {"triangle.nsf", SoundRules::kSpec, true},
      {"linear.nsf", SoundRules::kSpec, true},        {"envelope.nsf", SoundRules::kConsole, true},
      {"noise_mode.nsf", SoundRules::kConsole, false}, {"dpcm_map.nsf", SoundRules::kConsole, true},
      {"two_chips.nsf", SoundRules::kConsole, true},  {"fds.nsf", SoundRules::kConsole, true},
      {"stuck_play.nsf", SoundRules::kSpec, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tune) + (c.rules == SoundRules::kConsole ? " console" : " default"));
    auto job = JobFor(c.tune, c.rules, *set);
    job->render.smoothing = c.smoothing;
    ASSERT_TRUE(RendersOnThreads(job->render, 2));
    SongRenderResult one, many;
    const std::vector<StereoFrame> alone = Render(job->render, 1, one);
    size_t heard = 0;
    for (const StereoFrame& f : alone) heard += f.left != 0;
    // The stuck tune makes no frame; every other one sounds.
    if (one.stuck == StuckRoutine::kNone) {
      EXPECT_GT(heard, 4000u) << "the song should sound for the test to mean anything";
    }
    for (uint32_t threads : {2u, 4u, 6u}) {
      const std::vector<StereoFrame> shared = Render(job->render, threads, many);
      ASSERT_EQ(shared.size(), alone.size()) << threads;
      size_t differ = 0;
      for (size_t i = 0; i < alone.size(); ++i) {
        differ += alone[i].left != shared[i].left || alone[i].right != shared[i].right;
      }
      EXPECT_EQ(differ, 0u) << threads << " threads";
      EXPECT_EQ(many.stuck, one.stuck);
      EXPECT_EQ(many.stuck_frame, one.stuck_frame);
      EXPECT_EQ(many.unplayed, one.unplayed);
      EXPECT_FALSE(many.sink_failed);
    }
  }
}

// A sink that takes a few blocks and then refuses one ends the render there,
// on every thread, with the blocks before it as the one-thread render's.
TEST(SongThreads, ARefusedBlockStopsEveryThread) {
  const auto set = RampSet();
  auto job = JobFor("switching.nsf", SoundRules::kSpec, *set);
  for (uint32_t refused : {0u, 3u, 200u}) {
    std::vector<StereoFrame> taken;
    uint32_t calls = 0;
    const SongRenderResult r = RenderSongOnThreads(job->render, [&](const StereoFrame* frames, uint32_t count) {
      if (calls++ == refused) return false;
      taken.insert(taken.end(), frames, frames + count);
      return true;
    }, 4);
    EXPECT_TRUE(r.sink_failed) << refused;
    EXPECT_EQ(r.frames, taken.size()) << refused;
    EXPECT_EQ(calls, refused + 1) << refused;
  }
}

// Keys, a trace's listener and short renders stay on the calling thread.
TEST(SongThreads, OnlyPlainLongRendersShareThreads) {
  SongRender job;
  job.frames = kThreadedRenderFrames;
  EXPECT_TRUE(RendersOnThreads(job, 2));
  EXPECT_FALSE(RendersOnThreads(job, 1));
  const std::vector<KeyPress> keys = {{3, PlayerKey::kMuteVoice2}};
  job.keys = &keys;
  EXPECT_FALSE(RendersOnThreads(job, 4));
  job.keys = nullptr;
  job.frames = kThreadedRenderFrames - 1;
  EXPECT_FALSE(RendersOnThreads(job, 4));
}

}  // namespace
