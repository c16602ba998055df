// A running tune is one value: two machines that play different songs, a
// block of one and then a block of the other, each give exactly what their
// song gives rendered alone, and a copy of a machine runs on as the machine
// itself would. Any state shared between machines shows as a difference.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "instruments/instrument_set.h"
#include "playback/machine.h"
#include "playback/play_order.h"
#include "playback/player_loop.h"
#include "playback/song_start.h"
#include "sound/output_ring.h"

namespace {

using namespace chiptape;

// A set whose slots each hold a ramp of their own, so every voice sounds
// and a voice on the wrong slot shows.
std::unique_ptr<InstrumentSet> RampSet() {
  auto set = std::make_unique<InstrumentSet>();
  for (int32_t slot = 0; slot < 5; ++slot) {
    WaveSlot& s = set->slots[slot];
    s.frames = 2000 + 300 * static_cast<uint32_t>(slot);
    s.loop_start = 100;
    s.loop_end = s.frames;
    s.freq_modifier = 0.05f + 0.01f * static_cast<float>(slot);
    for (uint32_t i = 0; i < s.frames; ++i) {
      WriteSample(*set, slot, i, static_cast<uint16_t>(kSampleOffset + ((i * (7 + slot)) % 20000) - 10000));
    }
  }
  PrepareSums(*set);
  return set;
}

PlayOrder OrderOf(const std::string& name) {
  PlayOrder order;
  std::vector<std::string> warnings;
  std::string error;
  EXPECT_TRUE(LoadPlayOrder(std::string(CHIPTAPE_TEST_TUNES_DIR) + "/" + name, true, order, warnings, error))
      << error;
  return order;
}

// A machine and its ring, playing one song as the renderer does.
struct Player {
  std::unique_ptr<Machine> machine = std::make_unique<Machine>();
  std::unique_ptr<OutputRing> ring = std::make_unique<OutputRing>();
  std::vector<StereoFrame> frames;

  Player(const PlayOrder& order, uint32_t position, const InstrumentSet& set, bool smoothing) {
    SongStart start;
    start.order = &order;
    start.position = position;
    start.set = &set;
    start.smoothing = smoothing;
    EXPECT_EQ(BeginSong(*machine, start), StuckRoutine::kNone);
  }

  // One block, as the device takes it and the main loop makes it up.
  void Block() {
    uint8_t device[kBlockFrames * kDeviceFrameBytes];
    AudioCallback(ring.get(), device, sizeof device);
    const uint32_t at = ring->write_index;
    ASSERT_EQ(PlayerPass(*machine, *ring, PlayerKey::kNone).stuck, StuckRoutine::kNone);
    for (uint32_t i = 0; i < kBlockFrames; ++i) frames.push_back(*ring->FramesFrom(at + i));
  }
};

bool Same(const std::vector<StereoFrame>& a, const std::vector<StereoFrame>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].left != b[i].left || a[i].right != b[i].right) return false;
  }
  return true;
}

constexpr int kBlocks = 200;  // a little over two seconds

TEST(MachineValue, TwoMachinesInterleavedEachPlayAsAlone) {
  const auto set = RampSet();
  const PlayOrder linear = OrderOf("linear.nsf"), banked = OrderOf("banked.nsf");
  Player one(linear, 1, *set, true), two(banked, 0, *set, false);
  for (int b = 0; b < kBlocks; ++b) {
    one.Block();
    two.Block();
  }
  Player one_alone(linear, 1, *set, true);
  for (int b = 0; b < kBlocks; ++b) one_alone.Block();
  Player two_alone(banked, 0, *set, false);
  for (int b = 0; b < kBlocks; ++b) two_alone.Block();
  EXPECT_TRUE(Same(one.frames, one_alone.frames));
  EXPECT_TRUE(Same(two.frames, two_alone.frames));
  EXPECT_FALSE(Same(one.frames, two.frames)) << "the two songs should differ for the test to mean anything";
}

TEST(MachineValue, ACopyRunsOnAsTheMachineWould) {
  const auto set = RampSet();
  const PlayOrder banked = OrderOf("banked.nsf");
  Player original(banked, 1, *set, true);
  for (int b = 0; b < kBlocks / 2; ++b) original.Block();
  Player copy(banked, 1, *set, true);
  *copy.machine = *original.machine;
  // The ring holds what is still to be heard; the copy starts on a ring of
  // its own at the same place.
  copy.ring->write_index = original.ring->write_index;
  for (int b = 0; b < kBlocks / 2; ++b) {
    original.Block();
    copy.Block();
  }
  const std::vector<StereoFrame> after(original.frames.end() - kBlocks / 2 * kBlockFrames, original.frames.end());
  EXPECT_TRUE(Same(after, copy.frames));
}

}  // namespace
