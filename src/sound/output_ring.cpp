// The ring of mixed frames between the renderer on the main thread and the
// audio callback on the device's thread. Two block counts carry the
// hand-off: each side publishes how far it has got with a release store and
// reads the other's with an acquire load, so a block's writes happen before
// its reads and its reads before it is written again.
#include "sound/output_ring.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include "sound/mixer.h"
#include "sound/voice_record.h"
#include "sound/voices.h"

namespace chiptape {

namespace {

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
void RenderFrames(SoundState& sound, OutputRing& ring, uint32_t count) {
  constexpr uint32_t kRun = kBlockFrames;  // runs stop at block ends anyway
  int16_t values[kVoiceCount][kRun];
  const int16_t* heard[kVoiceCount];
  while (count > 0) {
    const uint32_t in_block = ring.write_index % kBlockFrames;
    uint32_t run = count < kRun ? count : kRun;
    if (run > kBlockFrames - in_block) run = kBlockFrames - in_block;
    // The expansion rows come after the console's and stay silent unless a
    // chip is named (under the console rules only).
    const int rows = sound.chips.named != 0 ? kVoiceCount : kConsoleVoiceCount;
    for (int r = 0; r < rows; ++r) {
      const uint8_t v = kVoiceRows[r].index;
      if (sound.recorder != nullptr && IsRecordedVoice(v)) {
        RecordVoiceRun(sound, static_cast<Voice>(v), run);
        heard[v] = nullptr;
        continue;
      }
      heard[v] = VoiceFrames(sound, static_cast<Voice>(v), values[v], run) ? values[v] : nullptr;
    }
    std::fill(heard + rows, heard + kVoiceCount, nullptr);
    MixIntoRing(sound, ring, heard, run);
    count -= run;
  }
}

void MixIntoRing(SoundState& sound, OutputRing& ring, const int16_t* const (&voices)[kVoiceCount], uint32_t count) {
  const uint32_t in_block = ring.write_index % kBlockFrames;
  if (sound.recorder != nullptr) {
    // Mixed where the recorded voices are worked out; the frames here stay as they were.
    sound.recorder->Mix(voices, count);
    ring.write_index = NextRingIndex(ring.write_index + count - 1);
    return;
  }
  MixValues(sound, count, voices, ring.frames + ring.write_index);
  if (ring.keeps_peaks) {
    VoicePeaks& peaks = ring.peaks_[ring.write_index / kBlockFrames];
    if (in_block == 0) peaks = VoicePeaks{};
    for (int v = 0; v < kVoiceCount; ++v) {
      if (voices[v] != nullptr) peaks.peak[v] = PeakOf(voices[v], count, peaks.peak[v]);
    }
  }
  ring.write_index = NextRingIndex(ring.write_index + count - 1);
}

uint32_t OutputRing::HandOff(OutputRing& ring, uint8_t* stream, uint32_t frames) {
  uint64_t finished = ring.blocks_finished_.load(std::memory_order_relaxed);
  const uint32_t gain = VolumeGain(ring.Volume());
  uint32_t done = 0;
  while (done < frames) {
    const uint32_t in_block = ring.read_index % kBlockFrames;
    // A block begun is published and stays so until this side finishes it.
    if (in_block == 0 && finished >= ring.blocks_ready_.load(std::memory_order_acquire)) {
      ring.underruns_.fetch_add(1, std::memory_order_relaxed);
      break;
    }
    uint32_t take = kBlockFrames - in_block;
    if (take > frames - done) take = frames - done;
    if (stream != nullptr) {
      PutFrames(stream + done * kDeviceFrameBytes, ring.frames + ring.read_index, take);
      if (gain != VolumeGain(kFullVolume)) ScaleDeviceSamples(stream + done * kDeviceFrameBytes, take * 2, gain);
    }
    done += take;
    ring.read_index = (ring.read_index + take) % kRingFrames;
    if (ring.read_index % kBlockFrames == 0) {
      // After the block's last read: the main thread may now write over it.
      ring.blocks_finished_.store(++finished, std::memory_order_release);
    }
  }
  return done;
}

void AudioCallback(void* userdata, uint8_t* stream, int len) {
  if (userdata == nullptr || stream == nullptr || len <= 0) return;
  OutputRing& ring = *static_cast<OutputRing*>(userdata);
  const uint32_t bytes = static_cast<uint32_t>(len);
  const uint32_t done = OutputRing::HandOff(ring, stream, bytes / kDeviceFrameBytes);
  // Silence (0x8000 per sample, low byte first) for an underrun and for a
  // partial frame at the end.
  for (uint32_t offset = done * kDeviceFrameBytes; offset < bytes; ++offset) {
    stream[offset] = (offset & 1) != 0 ? 0x80 : 0x00;
  }
}

void SkipDeviceFrames(OutputRing& ring, uint32_t frames) { OutputRing::HandOff(ring, nullptr, frames); }

uint32_t OutputRing::BlocksDue() const {
  const uint64_t finished = blocks_finished_.load(std::memory_order_acquire);
  return static_cast<uint32_t>(finished + kRingBlocks - blocks_ready_.load(std::memory_order_relaxed));
}

void OutputRing::PublishBlock() {
  blocks_ready_.store(blocks_ready_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

uint64_t OutputRing::BlocksPlayed() const { return blocks_finished_.load(std::memory_order_acquire); }

uint64_t OutputRing::Underruns() const { return underruns_.load(std::memory_order_relaxed); }

void OutputRing::StartHandOff() {
  read_index = 0;
  write_index = 0;
  blocks_finished_.store(0, std::memory_order_relaxed);
  underruns_.store(0, std::memory_order_relaxed);
  blocks_ready_.store(kRingBlocks, std::memory_order_release);
}

}  // namespace chiptape
