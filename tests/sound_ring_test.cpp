// The output ring: what RenderFrames writes, the bytes the audio callback
// hands the device, the counting hand-off between the two sides (in one
// thread, and with the callback on a thread of its own through bursts and
// stalls), and the voices' peaks kept per block.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "sound/voices.h"
#include "sound_test_support.h"

namespace {

using namespace sound_test;

// Pulse 1 through a ramp, so every rendered frame differs from the last.
void StartRamp() {
  ResetSound();
  FillSlot(0, 32768, 0, 0, 32768, ModifierFor(32768, 100, 1.0));
  for (uint32_t i = 0; i < 32768; ++i) WriteSample(Set(), 0, i, static_cast<uint16_t>(i * 2 + 1));
  StartSound();
  WritePulse1Control(Sound(), 0x0F);
  SetPulse1Period(100);
  WriteSoundEnable(Sound(), 0x01);
}

class SoundRingTest : public ::testing::Test {
 protected:
  void SetUp() override { StartRamp(); }
};

TEST_F(SoundRingTest, CallbackBytesAreUnsignedLittleEndianLeftFirst) {
  const int16_t values[][2] = {{0, -1}, {32767, -32767}, {-32768, 1}};
  for (int i = 0; i < 3; ++i) Ring().frames[i] = StereoFrame{values[i][0], values[i][1]};
  uint8_t stream[12];
  AudioCallback(&Ring(), stream, sizeof stream);
  const uint8_t expected[12] = {0x00, 0x80, 0xFF, 0x7F, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x01, 0x80};
  EXPECT_EQ(std::memcmp(stream, expected, sizeof stream), 0);
  EXPECT_EQ(Ring().read_index, 3u);
  EXPECT_EQ(Ring().BlocksPlayed(), 0u) << "a block part-played is not finished";
  EXPECT_EQ(Ring().BlocksDue(), 0u);
}

// Frame i of the ring as a value no other frame has.
StereoFrame Tag(uint32_t i) { return StereoFrame{static_cast<int16_t>(i + 1), static_cast<int16_t>(~i)}; }

// Calls of any length take whole frames in order across calls, count the
// blocks they finish, make them due, and never write past len; a partial
// frame at the end is silence.
TEST_F(SoundRingTest, CallsOfAnyLengthTakeFramesInOrderAndCountWholeBlocks) {
  const std::vector<std::vector<int>> sequences = {
      {2048, 2048, 2048},          // a block each
      {6144, 2048},                // three blocks at once, then one
      {1000, 1048, 4, 2044, 3},    // partial blocks that add up
      {2050, 2046, 10238},         // partial frames; five blocks minus a frame
      {0, -4, 2048},               // empty calls take nothing
  };
  for (const std::vector<int>& lengths : sequences) {
    Ring().StartHandOff();
    for (uint32_t i = 0; i < kRingFrames; ++i) Ring().frames[i] = Tag(i);
    uint32_t next = 0;  // the frame the callback should take next
    for (int len : lengths) {
      std::vector<uint8_t> stream(static_cast<size_t>(len > 0 ? len : 0) + 8, 0xEE);
      AudioCallback(&Ring(), stream.data(), len);
      const uint32_t whole = len > 0 ? static_cast<uint32_t>(len) / 4 : 0;
      for (uint32_t f = 0; f < whole; ++f) {
        uint8_t bytes[4];
        const StereoFrame t = Tag(next + f);
        const uint16_t l = static_cast<uint16_t>(t.left) ^ 0x8000;
        const uint16_t r = static_cast<uint16_t>(t.right) ^ 0x8000;
        bytes[0] = l & 0xFF, bytes[1] = l >> 8, bytes[2] = r & 0xFF, bytes[3] = r >> 8;
        ASSERT_EQ(std::memcmp(stream.data() + f * 4, bytes, 4), 0) << "len " << len << " frame " << f;
      }
      for (int b = static_cast<int>(whole) * 4; b < len; ++b) {
        EXPECT_EQ(stream[b], b % 2 ? 0x80 : 0x00) << len;
      }
      for (size_t b = len > 0 ? len : 0; b < stream.size(); ++b) {
        ASSERT_EQ(stream[b], 0xEE) << "past len " << len;
      }
      next += whole;
      EXPECT_EQ(Ring().read_index, next % kRingFrames);
      EXPECT_EQ(Ring().BlocksPlayed(), next / kBlockFrames) << "len " << len;
      EXPECT_EQ(Ring().BlocksDue(), next / kBlockFrames);
    }
  }
}

// With nothing rendered, the callback plays the eight blocks of initial
// silence, then runs out: the rest of that call is silence and one underrun.
// The block rendered late is played next, whole, and the writer's lead is
// eight blocks again once it has made up every block due.
TEST_F(SoundRingTest, AnUnderrunPlaysSilenceAndTheLateBlockFollowsWhole) {
  for (uint32_t i = 0; i < kRingFrames; ++i) Ring().frames[i] = Tag(i);
  std::vector<uint8_t> stream(3 * 2048);
  AudioCallback(&Ring(), stream.data(), 3 * 2048);
  AudioCallback(&Ring(), stream.data(), 3 * 2048);
  EXPECT_EQ(Ring().BlocksPlayed(), 6u);
  EXPECT_EQ(Ring().Underruns(), 0u);
  // Blocks 6 and 7, then a block's worth of silence.
  AudioCallback(&Ring(), stream.data(), 3 * 2048);
  EXPECT_EQ(Ring().BlocksPlayed(), 8u);
  EXPECT_EQ(Ring().Underruns(), 1u);
  EXPECT_EQ(stream[0], static_cast<uint8_t>((Tag(6 * kBlockFrames).left ^ 0x8000) & 0xFF));
  for (size_t b = 2 * 2048; b < stream.size(); ++b) ASSERT_EQ(stream[b], b % 2 ? 0x80 : 0x00) << b;
  AudioCallback(&Ring(), stream.data(), 2048);
  EXPECT_EQ(Ring().Underruns(), 2u);
  EXPECT_EQ(Ring().BlocksPlayed(), 8u) << "silence is not a block played";

  EXPECT_EQ(Ring().BlocksDue(), 8u);
  for (uint32_t i = 0; i < kBlockFrames; ++i) Ring().frames[i] = StereoFrame{7, 7};
  Ring().write_index = kBlockFrames;
  Ring().PublishBlock();
  EXPECT_EQ(Ring().BlocksDue(), 7u);
  AudioCallback(&Ring(), stream.data(), 2048);
  for (uint32_t f = 0; f < kBlockFrames; ++f) ASSERT_EQ(stream[f * 4], 0x07) << f;
  EXPECT_EQ(Ring().BlocksPlayed(), 9u);
  AudioCallback(&Ring(), stream.data(), 2048);
  EXPECT_EQ(Ring().Underruns(), 3u);
  for (uint32_t due = Ring().BlocksDue(); due > 0; --due) Ring().PublishBlock();
  EXPECT_EQ(Ring().BlocksDue(), 0u) << "the lead is eight blocks again";
}

TEST_F(SoundRingTest, RenderFramesWritesAtWriteIndexAndWraps) {
  Ring().write_index = 4090;
  Ring().read_index = 17;
  RenderFrames(Sound(), Ring(), 10);
  EXPECT_EQ(Ring().write_index, 4u);
  EXPECT_EQ(Ring().read_index, 17u) << "not consulted";
  for (uint32_t i = 4090; i < 4100; ++i)
    EXPECT_NE(Ring().frames[i % kRingFrames].right, 0) << i;
  EXPECT_EQ(Ring().frames[4].right, 0);
  // A run of more than a whole ring leaves its last 4096 frames.
  RenderFrames(Sound(), Ring(), 5000);
  EXPECT_EQ(Ring().write_index, (4u + 5000u) % kRingFrames);
}

// Taking frames without their bytes moves the hand-off exactly as the
// callback does, underruns included.
TEST_F(SoundRingTest, SkippingFramesHandsOffAsTheCallbackDoes) {
  auto skipped = std::make_unique<OutputRing>();
  const uint32_t takes[] = {100, 412, 512, 3000, 2048, 7, 1, 5000, 512};
  uint8_t stream[5000 * kDeviceFrameBytes];
  for (size_t i = 0; i < std::size(takes); ++i) {
    AudioCallback(&Ring(), stream, static_cast<int>(takes[i] * kDeviceFrameBytes));
    SkipDeviceFrames(*skipped, takes[i]);
    EXPECT_EQ(skipped->read_index, Ring().read_index) << i;
    EXPECT_EQ(skipped->BlocksPlayed(), Ring().BlocksPlayed()) << i;
    EXPECT_EQ(skipped->Underruns(), Ring().Underruns()) << i;
    EXPECT_EQ(skipped->BlocksDue(), Ring().BlocksDue()) << i;
    if (i % 2 == 1) {
      // Both sides render what is due, so later takes find blocks again.
      for (OutputRing* ring : {&Ring(), skipped.get()}) {
        for (uint32_t due = ring->BlocksDue(); due > 0; --due) {
          ring->write_index = (ring->write_index + kBlockFrames) % kRingFrames;
          ring->PublishBlock();
        }
      }
    }
  }
  EXPECT_GT(Ring().Underruns(), 0u);
}

// Each block's peaks are the largest magnitude of each voice's own values
// among its frames, whatever the runs it was rendered in, and a silent voice
// stays at 0. A ring that keeps no peaks (as every ring but the player's)
// leaves them at 0 and renders the same frames.
TEST_F(SoundRingTest, BlockPeaksFollowEachVoiceBeforeTheMix) {
  // Pulse 1 (the ramp) sounds; the others are silent.
  int32_t expected[3] = {0, 0, 0};
  for (uint32_t f = 0; f < 2 * kBlockFrames + 7; ++f) {
    const int32_t v = Pulse1Next();
    Pulse2Next();
    TriangleNext();
    NoiseNext();
    int32_t& peak = expected[f / kBlockFrames];
    peak = std::max(peak, v < 0 ? -v : v);
  }
  StartRamp();
  Ring().keeps_peaks = true;
  RenderFrames(Sound(), Ring(), 100);
  RenderFrames(Sound(), Ring(), 1);
  RenderFrames(Sound(), Ring(), kBlockFrames - 101);
  RenderFrames(Sound(), Ring(), kBlockFrames + 7);  // block 1 whole, and a start on block 2
  const std::vector<StereoFrame> kept(Ring().frames, Ring().frames + 2 * kBlockFrames + 7);
  for (uint32_t block = 0; block < 3; ++block) {
    const VoicePeaks& peaks = Ring().BlockPeaks(block);
    EXPECT_EQ(peaks.peak[0], expected[block]) << block;
    EXPECT_GT(peaks.peak[0], 0) << block;
    EXPECT_EQ(peaks.peak[1] | peaks.peak[2] | peaks.peak[3], 0) << block;
  }
  // A block rendered anew starts from nothing.
  WritePulse1Control(Sound(), 0x01);
  Ring().write_index = 0;
  RenderFrames(Sound(), Ring(), kBlockFrames);
  EXPECT_LT(Ring().BlockPeaks(0).peak[0], expected[0]);

  StartRamp();
  RenderFrames(Sound(), Ring(), 2 * kBlockFrames + 7);
  EXPECT_TRUE(std::equal(kept.begin(), kept.end(), Ring().frames,
                         [](StereoFrame a, StereoFrame b) { return a.left == b.left && a.right == b.right; }));
  for (uint32_t block = 0; block < 3; ++block) {
    const VoicePeaks& peaks = Ring().BlockPeaks(block);
    EXPECT_EQ(peaks.peak[0] | peaks.peak[1] | peaks.peak[2] | peaks.peak[3], 0) << block;
  }
}

// The callback on a thread of its own, the main thread rendering whatever is
// due, both with bursts and stalls: the main thread stalls for less than the
// ring holds and, once, for longer. Every block is tagged, so a block read
// while being written, skipped, repeated or out of order shows in what the
// device heard; under ThreadSanitizer this also shows that the two counts
// order the ring's accesses between the threads.
TEST_F(SoundRingTest, ThreadedCallbackHearsEveryBlockInOrderThroughBurstsAndStalls) {
  Ring().StartHandOff();
  auto tag_block = [](uint64_t block) {
    StereoFrame* frames = Ring().frames + (block % kRingBlocks) * kBlockFrames;
    for (uint32_t i = 0; i < kBlockFrames; ++i) {
      frames[i] = StereoFrame{static_cast<int16_t>(block + 1), static_cast<int16_t>(i)};
    }
  };
  for (uint64_t block = 0; block < kRingBlocks; ++block) tag_block(block);

  constexpr int kCalls = 240;
  const int lengths[] = {2048, 2048, 1024, 3072, 2048, 4, 2044, 4096};
  std::vector<std::vector<uint8_t>> heard(kCalls);
  std::atomic<bool> device_done{false};
  std::thread device([&] {
    const auto period = std::chrono::microseconds(11'610);
    auto next = std::chrono::steady_clock::now();
    for (int c = 0; c < kCalls; ++c) {
      // Every twentieth call starts a burst of three at once.
      if (c % 20 >= 3) {
        next += period;
        std::this_thread::sleep_until(next);
      }
      heard[c].resize(lengths[c % 8]);
      AudioCallback(&Ring(), heard[c].data(), lengths[c % 8]);
    }
    device_done.store(true);
  });
  uint64_t written = kRingBlocks;
  int passes = 0;
  while (!device_done.load()) {
    const uint32_t due = Ring().BlocksDue();
    for (uint32_t b = 0; b < due; ++b) {
      tag_block(written++);
      Ring().PublishBlock();
    }
    ++passes;
    // A stall of 40 ms now and then, one of 200 ms (longer than the ring) once.
    const int stall_ms = passes == 300 ? 200 : passes % 50 == 0 ? 40 : 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(stall_ms));
  }
  device.join();
  for (uint32_t due = Ring().BlocksDue(); due > 0; --due) {
    tag_block(written++);
    Ring().PublishBlock();
  }
  EXPECT_EQ(Ring().BlocksDue(), 0u);
  EXPECT_EQ(written, Ring().BlocksPlayed() + kRingBlocks) << "the lead is eight blocks again";
  EXPECT_GT(Ring().Underruns(), 0u) << "the long stall ran the ring dry";

  // What the device heard, underrun silence left out, is the blocks in order.
  std::vector<StereoFrame> frames;
  for (const std::vector<uint8_t>& call : heard) {
    for (size_t b = 0; b + 4 <= call.size(); b += 4) {
      const auto left = static_cast<int16_t>((call[b] | call[b + 1] << 8) ^ 0x8000);
      const auto right = static_cast<int16_t>((call[b + 2] | call[b + 3] << 8) ^ 0x8000);
      if (left == 0 && right == 0) continue;
      frames.push_back(StereoFrame{left, right});
    }
  }
  ASSERT_EQ(frames.size(), Ring().BlocksPlayed() * kBlockFrames + Ring().read_index % kBlockFrames);
  for (size_t f = 0; f < frames.size(); ++f) {
    ASSERT_EQ(frames[f].left, static_cast<int16_t>(f / kBlockFrames + 1)) << "frame " << f;
    ASSERT_EQ(frames[f].right, static_cast<int16_t>(f % kBlockFrames)) << "frame " << f;
  }
}

}  // namespace
