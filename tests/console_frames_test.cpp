// Frames under the console rules come out the same however a render is cut
// into calls: one frame a call takes no shortcut (no runs of equal inputs,
// no quiet stretches), so any difference from 256-frame calls is a shortcut
// that is not the plain rule.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "instruments/instrument_set.h"
#include "playback/console_pass.h"
#include "playback/machine.h"
#include "playback/play_order.h"
#include "playback/song_start.h"
#include "sound/output_ring.h"

namespace {

using namespace chiptape;

std::unique_ptr<InstrumentSet> RampSet() {
  auto set = std::make_unique<InstrumentSet>();
  for (int32_t slot = 0; slot < 5; ++slot) {
    WaveSlot& s = set->slots[slot];
    s.frames = 3000 + 500 * static_cast<uint32_t>(slot);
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

// The song's first `frames` frames, rendered `per_call` at a time.
std::vector<StereoFrame> Render(const PlayOrder& order, uint32_t position, const InstrumentSet& set,
                                uint32_t frames, uint32_t per_call) {
  auto m = std::make_unique<Machine>();
  auto ring = std::make_unique<OutputRing>();
  SongStart start;
  start.order = &order;
  start.position = position;
  start.set = &set;
  start.rules = SoundRules::kConsole;
  EXPECT_EQ(BeginSong(*m, start), StuckRoutine::kNone);
  std::vector<StereoFrame> out;
  for (uint32_t done = 0; done < frames; done += per_call) {
    const uint32_t at = ring->write_index;
    RenderConsoleFrames(*m, *ring, per_call);
    m->pass.song_frames += per_call;
    m->pass.frames_rendered += per_call;
    for (uint32_t i = 0; i < per_call; ++i) out.push_back(*ring->FramesFrom(at + i));
  }
  return out;
}

TEST(ConsoleFrames, QuietStretchesRenderAsFrameByFrame) {
  const auto set = RampSet();
  // switching.nsf and envelope.nsf change one voice's inputs while the
  // others hold theirs (envelopes, vibrato, a decaying noise), the runs'
  // voice by voice; the triangle's fade renders a frame at a time.
  for (const char* tune : {"linear.nsf", "banked.nsf", "lengths.nsf", "switching.nsf", "envelope.nsf",
                           "sweep.nsf", "vrc6.nsf", "vrc7.nsf", "fds.nsf", "mmc5.nsf", "n163.nsf", "sunsoft5b.nsf",
                           "two_chips.nsf"}) {
    PlayOrder order;
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(LoadPlayOrder(std::string(CHIPTAPE_TEST_TUNES_DIR) + "/" + tune, true, order, warnings, error));
    constexpr uint32_t kFrames = 256 * 120;  // about 0.7 s
    const std::vector<StereoFrame> whole = Render(order, 0, *set, kFrames, 256);
    const std::vector<StereoFrame> single = Render(order, 0, *set, kFrames, 1);
    ASSERT_EQ(whole.size(), single.size());
    size_t differ = 0, heard = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
      differ += whole[i].left != single[i].left || whole[i].right != single[i].right;
      heard += whole[i].left != 0;
    }
    EXPECT_EQ(differ, 0u) << tune;
    EXPECT_GT(heard, whole.size() / 4) << tune << ": the song should sound for the test to mean anything";
  }
}

}  // namespace
