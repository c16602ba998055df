// The output ring: what RenderFrames writes, the bytes the audio callback
// hands the device, the block flag, and the block protocol between the main
// thread and a callback running on a thread of its own at the device's pace.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "sound/voices.h"
#include "sound_test_support.h"

namespace {

using namespace sound_test;

// Pulse 1 through a ramp, so every rendered frame differs from the last.
void StartRamp() {
  ResetSound();
  WaveSlot& slot = FillSlot(0, 32768, 0, 0, 32768, ModifierFor(32768, 100, 1.0));
  for (uint32_t i = 0; i < 32768; ++i) WriteSample(slot, i, static_cast<uint16_t>(i * 2 + 1));
  SoundStart(kNoConfig, nullptr);
  WritePulse1Control(0x0F);
  SetPulse1Period(100);
  WriteSoundEnable(0x01);
}

class SoundRingTest : public ::testing::Test {
 protected:
  void SetUp() override { StartRamp(); }
};

TEST_F(SoundRingTest, CallbackBytesAreUnsignedLittleEndianLeftFirst) {
  const int16_t values[][2] = {{0, -1}, {32767, -32767}, {-32768, 1}};
  OutputRing.read_index = 4094;
  for (int i = 0; i < 3; ++i)
    OutputRing.frames[(4094 + i) % kRingFrames] = StereoFrame{values[i][0], values[i][1]};
  uint8_t stream[12];
  AudioCallback(nullptr, stream, sizeof stream);
  const uint8_t expected[12] = {0x00, 0x80, 0xFF, 0x7F, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x01, 0x80};
  EXPECT_EQ(std::memcmp(stream, expected, sizeof stream), 0);
  EXPECT_EQ(OutputRing.read_index, 1u) << "4094 + 3, wrapped";
  EXPECT_EQ(IsBlockConsumed(), 1);
  ClearBlockConsumed();
  EXPECT_EQ(IsBlockConsumed(), 0);
}

TEST_F(SoundRingTest, ABlockCallbackTakes512Frames) {
  OutputRing.read_index = 3584;
  std::vector<uint8_t> stream(2048);
  AudioCallback(nullptr, stream.data(), 2048);
  EXPECT_EQ(OutputRing.read_index, 0u);
}

// Only whole frames are taken; a partial last frame is silence, and nothing
// past len is written.
TEST_F(SoundRingTest, PartialFramesAreSilenceAndLenIsNeverPassed) {
  for (StereoFrame& f : OutputRing.frames) f = StereoFrame{0x1234, 0x5678};
  const struct {
    int len;
    uint32_t frames_taken;
  } cases[] = {{0, 0}, {1, 0}, {3, 0}, {4, 1}, {10, 2}, {15, 3}, {-4, 0}};
  for (const auto& c : cases) {
    OutputRing.read_index = 0;
    ClearBlockConsumed();
    uint8_t stream[24];
    std::memset(stream, 0xEE, sizeof stream);
    AudioCallback(nullptr, stream, c.len);
    EXPECT_EQ(OutputRing.read_index, c.frames_taken) << c.len;
    EXPECT_EQ(IsBlockConsumed(), 1);
    const int len = c.len > 0 ? c.len : 0;
    for (int i = 0; i < 24; ++i) {
      uint8_t expected = 0xEE;
      if (i < static_cast<int>(c.frames_taken * 4)) {
        const uint8_t frame[4] = {0x34, 0x92, 0x78, 0xD6};
        expected = frame[i % 4];
      } else if (i < len) {
        expected = i % 2 ? 0x80 : 0x00;
      }
      EXPECT_EQ(stream[i], expected) << "len " << c.len << " byte " << i;
    }
  }
}

TEST_F(SoundRingTest, RenderFramesWritesAtWriteIndexAndWraps) {
  OutputRing.write_index = 4090;
  OutputRing.read_index = 17;
  RenderFrames(10);
  EXPECT_EQ(OutputRing.write_index, 4u);
  EXPECT_EQ(OutputRing.read_index, 17u) << "not consulted";
  for (uint32_t i = 4090; i < 4100; ++i)
    EXPECT_NE(OutputRing.frames[i % kRingFrames].right, 0) << i;
  EXPECT_EQ(OutputRing.frames[4].right, 0);
  // A run of more than a whole ring leaves its last 4096 frames.
  RenderFrames(5000);
  EXPECT_EQ(OutputRing.write_index, (4u + 5000u) % kRingFrames);
}

// The main loop's side of the protocol, one thread: each callback takes a
// block and raises the flag, and the block rendered in answer lands where the
// callback just read. The device hears 4096 frames of silence first.
TEST_F(SoundRingTest, TheFirstEightBlocksAreSilenceThenTheFirstRenderedBlock) {
  std::vector<uint8_t> stream(2048);
  std::vector<StereoFrame> first_block;
  for (int block = 0; block < 9; ++block) {
    AudioCallback(nullptr, stream.data(), 2048);
    if (block < 8) {
      for (size_t i = 0; i < stream.size(); ++i) ASSERT_EQ(stream[i], i % 2 ? 0x80 : 0x00) << block;
    } else {
      for (uint32_t i = 0; i < kBlockFrames; ++i) {
        const auto left = static_cast<uint16_t>(first_block[i].left + 32768);
        ASSERT_EQ(stream[i * 4], left & 0xFF);
        ASSERT_EQ(stream[i * 4 + 1], left >> 8);
      }
    }
    ASSERT_EQ(IsBlockConsumed(), 1);
    ClearBlockConsumed();
    const uint32_t at = OutputRing.write_index;
    for (uint32_t i = 0; i < kBlockFrames; ++i) RenderFrames(1);
    if (block == 0) first_block.assign(OutputRing.frames + at, OutputRing.frames + at + kBlockFrames);
  }
}

constexpr int kCallbacks = 80;
using BlockBytes = std::array<uint8_t, kBlockFrames * 4>;
using Block = std::array<StereoFrame, kBlockFrames>;

// The callback on a thread of its own at the device's pace (512 frames at
// 44100 Hz), the main thread rendering a block whenever it finds the flag
// set, as the player's loop does. Fills what the device heard and what was
// rendered, in order; false when the main thread fell behind and a block was
// lost (a machine too busy to give it the CPU in time).
bool RunDeviceAgainstRenderer(std::vector<BlockBytes>& heard, std::vector<Block>& rendered) {
  heard.assign(kCallbacks, BlockBytes{});
  rendered.clear();
  rendered.reserve(kCallbacks);
  std::atomic<bool> device_done{false};
  std::thread device([&] {
    const auto period = std::chrono::nanoseconds(1'000'000'000LL * kBlockFrames / 44100);
    auto next = std::chrono::steady_clock::now();
    for (int c = 0; c < kCallbacks; ++c) {
      next += period;
      std::this_thread::sleep_until(next);
      AudioCallback(nullptr, heard[c].data(), static_cast<int>(heard[c].size()));
    }
    device_done.store(true);
  });
  while (!device_done.load()) {
    if (IsBlockConsumed() != 1) {
      std::this_thread::yield();
      continue;
    }
    ClearBlockConsumed();
    // A new pitch each block, so no two blocks are alike.
    SetPulse1Period(100 + static_cast<uint32_t>(rendered.size()));
    const uint32_t at = OutputRing.write_index;
    for (uint32_t i = 0; i < kBlockFrames; ++i) RenderFrames(1);
    if (rendered.size() < static_cast<size_t>(kCallbacks)) {
      rendered.emplace_back();
      std::memcpy(rendered.back().data(), OutputRing.frames + at, sizeof(Block));
    }
  }
  device.join();
  return rendered.size() >= static_cast<size_t>(kCallbacks - 1);
}

// Every block the callback hands out must be the one rendered eight blocks
// before it (silence for the first eight). Under ThreadSanitizer this also
// shows that the flag orders the ring's accesses between the threads.
TEST_F(SoundRingTest, CallbackThreadHearsTheBlockRenderedEightBlocksBefore) {
  std::vector<BlockBytes> heard;
  std::vector<Block> rendered;
  bool complete = false;
  for (int attempt = 0; attempt < 4 && !complete; ++attempt) {
    StartRamp();
    complete = RunDeviceAgainstRenderer(heard, rendered);
  }
  ASSERT_TRUE(complete) << "blocks were lost on every attempt";
  for (int c = 0; c < kCallbacks; ++c) {
    BlockBytes expected;
    for (uint32_t i = 0; i < kBlockFrames; ++i) {
      const StereoFrame f = c < 8 ? StereoFrame{0, 0} : rendered[c - 8][i];
      const auto l = static_cast<uint16_t>(f.left + 32768), r = static_cast<uint16_t>(f.right + 32768);
      expected[i * 4] = l & 0xFF;
      expected[i * 4 + 1] = l >> 8;
      expected[i * 4 + 2] = r & 0xFF;
      expected[i * 4 + 3] = r >> 8;
    }
    ASSERT_EQ(heard[c], expected) << "callback " << c;
    if (c >= 9) {
      ASSERT_NE(heard[c], heard[c - 1]) << "blocks alike: the check would prove nothing";
    }
  }
}

}  // namespace
