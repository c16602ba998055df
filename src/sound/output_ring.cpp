// The ring of mixed frames between the renderer on the main thread and the
// audio callback on the device's thread. The block protocol keeps the two on
// different blocks; the one flag between them carries the ordering.
#include "sound/output_ring.h"

#include <atomic>
#include <cstring>

#include "sound/mixer.h"
#include "sound/voices.h"

OutputRingData OutputRing;

namespace {

std::atomic<uint8_t> BlockConsumed{0};

uint32_t NextRingIndex(uint32_t index) { return (index + 1) % kRingFrames; }

}  // namespace

// Nothing else runs during a call, so each voice can render its share of a
// run of frames in one go before the run is mixed; the frames are the same
// as from one MixFrame after another. Runs stop at the end of the ring.
void RenderFrames(uint32_t count) {
  constexpr uint32_t kRun = 256;
  int16_t pulse1[kRun], pulse2[kRun], noise[kRun], triangle[kRun];
  while (count > 0) {
    uint32_t run = count < kRun ? count : kRun;
    if (run > kRingFrames - OutputRing.write_index) run = kRingFrames - OutputRing.write_index;
    Pulse1Frames(pulse1, run);
    Pulse2Frames(pulse2, run);
    NoiseFrames(noise, run);
    TriangleFrames(triangle, run);
    MixValues(run, pulse1, pulse2, noise, triangle, OutputRing.frames + OutputRing.write_index);
    OutputRing.write_index = NextRingIndex(OutputRing.write_index + run - 1);
    count -= run;
  }
}

void AudioCallback(void*, uint8_t* stream, int len) {
  if (stream != nullptr && len > 0) {
    const uint32_t bytes = static_cast<uint32_t>(len);
    uint32_t offset = 0;
    for (; offset + 4 <= bytes; offset += 4) {
      const StereoFrame frame = OutputRing.frames[OutputRing.read_index];
      // Unsigned samples: the signed value with its top bit flipped.
      const uint16_t left = static_cast<uint16_t>(frame.left) ^ 0x8000;
      const uint16_t right = static_cast<uint16_t>(frame.right) ^ 0x8000;
      stream[offset] = static_cast<uint8_t>(left);
      stream[offset + 1] = static_cast<uint8_t>(left >> 8);
      stream[offset + 2] = static_cast<uint8_t>(right);
      stream[offset + 3] = static_cast<uint8_t>(right >> 8);
      OutputRing.read_index = NextRingIndex(OutputRing.read_index);
    }
    // A partial frame at the end (never with this format) is silence: 0x8000
    // per sample, low byte first.
    for (; offset < bytes; ++offset) stream[offset] = (offset & 1) != 0 ? 0x80 : 0x00;
  }
  // After the last read of the ring: the main thread may overwrite what was
  // just read once it sees the flag.
  BlockConsumed.exchange(1, std::memory_order_acq_rel);
}

uint8_t IsBlockConsumed() { return BlockConsumed.load(std::memory_order_acquire); }

void ClearBlockConsumed() { BlockConsumed.store(0, std::memory_order_release); }

void ResetOutputRing() {
  std::memset(&OutputRing, 0, sizeof OutputRing);
  ClearBlockConsumed();
}
