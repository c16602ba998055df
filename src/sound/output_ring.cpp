// The ring of mixed frames between the renderer on the main thread and the
// audio callback on the device's thread. The block protocol keeps the two on
// different blocks; the one flag between them carries the ordering.
#include "sound/output_ring.h"

#include <algorithm>
#include <atomic>
#include <bit>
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
// as from one MixFrame after another. A voice that is not heard in a run
// hands on nothing, and the mix leaves it out. Runs stop at the end of the
// ring.
void RenderFrames(uint32_t count) {
  constexpr uint32_t kRun = 256;
  int16_t pulse1[kRun], pulse2[kRun], noise[kRun], triangle[kRun];
  while (count > 0) {
    uint32_t run = count < kRun ? count : kRun;
    if (run > kRingFrames - OutputRing.write_index) run = kRingFrames - OutputRing.write_index;
    const bool p1 = Pulse1Frames(pulse1, run);
    const bool p2 = Pulse2Frames(pulse2, run);
    const bool n = NoiseFrames(noise, run);
    const bool t = TriangleFrames(triangle, run);
    MixValues(run, p1 ? pulse1 : nullptr, p2 ? pulse2 : nullptr, n ? noise : nullptr,
              t ? triangle : nullptr, OutputRing.frames + OutputRing.write_index);
    OutputRing.write_index = NextRingIndex(OutputRing.write_index + run - 1);
    count -= run;
  }
}

namespace {

// Frames from the ring, from read_index on and not past its end, as the
// device's bytes: unsigned samples are the signed values with their top bit
// flipped, low byte first.
void ConvertFrames(uint8_t* stream, uint32_t frames) {
  const StereoFrame* from = OutputRing.frames + OutputRing.read_index;
  if constexpr (std::endian::native == std::endian::little) {
    // The ring's own bytes are in the device's order already: only the top
    // bit of each sample changes, a frame at a time in a loop the compiler
    // vectorizes.
    for (uint32_t i = 0; i < frames; ++i) {
      uint32_t frame;
      std::memcpy(&frame, from + i, 4);
      frame ^= 0x80008000u;
      std::memcpy(stream + 4 * i, &frame, 4);
    }
  } else {
    for (uint32_t i = 0; i < frames; ++i) {
      const uint16_t left = static_cast<uint16_t>(from[i].left) ^ 0x8000;
      const uint16_t right = static_cast<uint16_t>(from[i].right) ^ 0x8000;
      stream[4 * i] = static_cast<uint8_t>(left);
      stream[4 * i + 1] = static_cast<uint8_t>(left >> 8);
      stream[4 * i + 2] = static_cast<uint8_t>(right);
      stream[4 * i + 3] = static_cast<uint8_t>(right >> 8);
    }
  }
  OutputRing.read_index = (OutputRing.read_index + frames) % kRingFrames;
}

}  // namespace

void AudioCallback(void*, uint8_t* stream, int len) {
  if (stream != nullptr && len > 0) {
    const uint32_t bytes = static_cast<uint32_t>(len);
    uint32_t offset = 0;
    while (offset + 4 <= bytes) {
      const uint32_t frames =
          std::min((bytes - offset) / 4, kRingFrames - OutputRing.read_index);
      ConvertFrames(stream + offset, frames);
      offset += frames * 4;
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
