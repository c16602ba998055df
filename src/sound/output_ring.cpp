// The ring of mixed frames between the renderer on the main thread and the
// audio callback on the device's thread. Two block counts carry the
// hand-off: each side publishes how far it has got with a release store and
// reads the other's with an acquire load, so a block's writes happen before
// its reads and its reads before it is written again.
#include "sound/output_ring.h"

#include <atomic>
#include <bit>
#include <cstring>

#include "sound/mixer.h"
#include "sound/voices.h"

OutputRingData OutputRing;

namespace {

// Blocks the callback has finished reading (written by the callback only).
std::atomic<uint64_t> BlocksFinished{0};
// Blocks ready to play, the initial silence included (main thread only).
std::atomic<uint64_t> BlocksReady{kRingBlocks};
std::atomic<uint64_t> Underruns{0};

VoicePeaks BlockPeaks[kRingBlocks];

uint32_t NextRingIndex(uint32_t index) { return (index + 1) % kRingFrames; }

uint16_t PeakOf(const int16_t* values, uint32_t count, uint16_t peak) {
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t v = values[i];
    const uint16_t magnitude = static_cast<uint16_t>(v < 0 ? -v : v);
    if (magnitude > peak) peak = magnitude;
  }
  return peak;
}

// Unsigned samples: the signed value with its top bit flipped, low byte first.
void PutFrames(uint8_t* out, const StereoFrame* frames, uint32_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    // The ring's own bytes are in the device's order already: only the top
    // bit of each sample changes, a frame at a time in a loop the compiler
    // vectorizes.
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t frame;
      std::memcpy(&frame, frames + i, 4);
      frame ^= 0x80008000u;
      std::memcpy(out + 4 * i, &frame, 4);
    }
  } else {
    for (uint32_t i = 0; i < count; ++i) {
      const uint16_t left = static_cast<uint16_t>(frames[i].left) ^ 0x8000;
      const uint16_t right = static_cast<uint16_t>(frames[i].right) ^ 0x8000;
      out[4 * i] = static_cast<uint8_t>(left);
      out[4 * i + 1] = static_cast<uint8_t>(left >> 8);
      out[4 * i + 2] = static_cast<uint8_t>(right);
      out[4 * i + 3] = static_cast<uint8_t>(right >> 8);
    }
  }
}

}  // namespace

// Nothing else runs during a call, so each voice can render its share of a
// run of frames in one go before the run is mixed; the frames are the same
// as from one MixFrame after another
// (SoundRenderTest.RunsAndSingleFramesMatchTheReference). A voice that is not heard in a run
// hands on nothing, and the mix and the peaks leave it out. Runs stop at
// block ends, so each run's peaks belong to one block.
void RenderFrames(uint32_t count) {
  constexpr uint32_t kRun = 256;
  int16_t pulse1[kRun], pulse2[kRun], noise[kRun], triangle[kRun];
  while (count > 0) {
    const uint32_t in_block = OutputRing.write_index % kBlockFrames;
    uint32_t run = count < kRun ? count : kRun;
    if (run > kBlockFrames - in_block) run = kBlockFrames - in_block;
    const bool p1 = Pulse1Frames(pulse1, run);
    const bool p2 = Pulse2Frames(pulse2, run);
    const bool n = NoiseFrames(noise, run);
    const bool t = TriangleFrames(triangle, run);
    MixValues(run, p1 ? pulse1 : nullptr, p2 ? pulse2 : nullptr, n ? noise : nullptr,
              t ? triangle : nullptr, OutputRing.frames + OutputRing.write_index);
    VoicePeaks& peaks = BlockPeaks[OutputRing.write_index / kBlockFrames];
    if (in_block == 0) peaks = VoicePeaks{};
    if (p1) peaks.peak[0] = PeakOf(pulse1, run, peaks.peak[0]);
    if (p2) peaks.peak[1] = PeakOf(pulse2, run, peaks.peak[1]);
    if (t) peaks.peak[2] = PeakOf(triangle, run, peaks.peak[2]);
    if (n) peaks.peak[3] = PeakOf(noise, run, peaks.peak[3]);
    OutputRing.write_index = NextRingIndex(OutputRing.write_index + run - 1);
    count -= run;
  }
}

void AudioCallback(void*, uint8_t* stream, int len) {
  if (stream == nullptr || len <= 0) return;
  const uint32_t bytes = static_cast<uint32_t>(len);
  const uint32_t frames = bytes / kDeviceFrameBytes;
  uint64_t finished = BlocksFinished.load(std::memory_order_relaxed);
  uint32_t done = 0;
  while (done < frames) {
    const uint32_t in_block = OutputRing.read_index % kBlockFrames;
    // A block begun is published and stays so until this side finishes it.
    if (in_block == 0 && finished >= BlocksReady.load(std::memory_order_acquire)) {
      Underruns.fetch_add(1, std::memory_order_relaxed);
      break;
    }
    uint32_t take = kBlockFrames - in_block;
    if (take > frames - done) take = frames - done;
    const StereoFrame* from = OutputRing.frames + OutputRing.read_index;
    PutFrames(stream + done * kDeviceFrameBytes, from, take);
    done += take;
    OutputRing.read_index = (OutputRing.read_index + take) % kRingFrames;
    if (OutputRing.read_index % kBlockFrames == 0) {
      // After the block's last read: the main thread may now write over it.
      BlocksFinished.store(++finished, std::memory_order_release);
    }
  }
  // Silence (0x8000 per sample, low byte first) for an underrun and for a
  // partial frame at the end.
  for (uint32_t offset = done * kDeviceFrameBytes; offset < bytes; ++offset) {
    stream[offset] = (offset & 1) != 0 ? 0x80 : 0x00;
  }
}

uint32_t BlocksDue() {
  const uint64_t finished = BlocksFinished.load(std::memory_order_acquire);
  return static_cast<uint32_t>(finished + kRingBlocks - BlocksReady.load(std::memory_order_relaxed));
}

void PublishBlock() {
  BlocksReady.store(BlocksReady.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

uint64_t BlocksPlayed() { return BlocksFinished.load(std::memory_order_acquire); }

uint64_t RingUnderruns() { return Underruns.load(std::memory_order_relaxed); }

void StartRingHandOff() {
  OutputRing.read_index = 0;
  OutputRing.write_index = 0;
  BlocksFinished.store(0, std::memory_order_relaxed);
  Underruns.store(0, std::memory_order_relaxed);
  BlocksReady.store(kRingBlocks, std::memory_order_release);
}

const VoicePeaks& RingBlockPeaks(uint32_t ring_block) { return BlockPeaks[ring_block % kRingBlocks]; }

void ResetOutputRing() {
  std::memset(&OutputRing, 0, sizeof OutputRing);
  std::memset(BlockPeaks, 0, sizeof BlockPeaks);
  StartRingHandOff();
}
