// The ring of mixed frames between the renderer (main thread) and the audio
// callback (the device's thread), the counting hand-off between the two, and
// the per-voice levels of each block rendered into it. The program that plays
// owns a ring and renders its machine's sound into it.
#pragma once

#include <atomic>
#include <cstdint>

#include "sound/output_volume.h"
#include "sound/sound_state.h"
#include "sound/voice_table.h"

namespace chiptape {

// The machine's output rate, in stereo frames a second: what the voices are
// stepped for, the ring holds, the device plays and every file is written at.
constexpr uint32_t kOutputRate = 44100;

constexpr uint32_t kRingFrames = 4096;
constexpr uint32_t kBlockFrames = 512;
constexpr uint32_t kRingBlocks = kRingFrames / kBlockFrames;

// The bytes of one frame as the callback hands it to the device.
constexpr uint32_t kDeviceFrameBytes = 4;

struct StereoFrame {
  int16_t left;
  int16_t right;
};

// The largest magnitude of each voice's values (before the mix, by voice
// index) among the frames of one ring block.
struct VoicePeaks {
  uint16_t peak[kVoiceCount];
};

// The hand-off counts whole blocks on both sides. The ring's initial silence
// is eight blocks ready to play. The callback plays block n only once the
// main thread has published it, and the main thread renders block n + 8 only
// once the callback has finished block n, so neither ever touches a block the
// other is using, and every block consumed is made up however late.
class OutputRing {
 public:
  // Silent, no peaks kept, the hand-off at its start.
  OutputRing() = default;
  OutputRing(const OutputRing&) = delete;
  OutputRing& operator=(const OutputRing&) = delete;

  // The frames; the main thread writes a block only as the hand-off allows.
  StereoFrame frames[kRingFrames] = {};
  // The index the next frame goes to (main thread) and the next one the
  // callback reads (its thread).
  uint32_t write_index = 0;
  uint32_t read_index = 0;

  // The ring's frames from index to the ring's end (it goes on at index 0).
  const StereoFrame* FramesFrom(uint32_t index) const { return frames + index % kRingFrames; }
  // The frame at index, to change in place before its block is published.
  StereoFrame& FrameAt(uint32_t index) { return frames[index % kRingFrames]; }
  // Whether RenderFrames keeps each block's peaks: only the player's meters
  // read them, so a ring that does not keep them leaves them at 0.
  bool keeps_peaks = false;
  // Kept by RenderFrames; the block being rendered holds the frames so far.
  const VoicePeaks& BlockPeaks(uint32_t ring_block) const { return peaks_[ring_block % kRingBlocks]; }

  // Main thread: how many blocks the callback has finished that have not
  // been rendered anew, 0-8. Each is rendered at the write index, in order.
  uint32_t BlocksDue() const;
  // Main thread: the 512 frames before the write index (a whole block,
  // ending on a block boundary) may be played.
  void PublishBlock();
  // Blocks the callback has finished since the hand-off started; the one it
  // plays now lies at ring block BlocksPlayed() % 8. Any thread.
  uint64_t BlocksPlayed() const;
  // Callbacks that ran out of published blocks. Any thread.
  uint64_t Underruns() const;
  // The output volume (output_volume.h) the callback plays the frames at;
  // the frames themselves are not changed. Any thread.
  void SetVolume(uint8_t volume) { volume_.store(volume, std::memory_order_relaxed); }
  uint8_t Volume() const { return volume_.load(std::memory_order_relaxed); }
  // Puts the hand-off at its start (both indices 0, eight silent blocks
  // published, none played, no underruns). Only while no callback runs.
  void StartHandOff();

 private:
  friend void MixIntoRing(SoundState& sound, OutputRing& ring, const int16_t* const (&voices)[kVoiceCount],
                          uint32_t count);
  friend void AudioCallback(void* userdata, uint8_t* stream, int len);
  friend void SkipDeviceFrames(OutputRing& ring, uint32_t frames);

  // The callback's hand-off of up to `frames` frames, their bytes put into
  // stream unless it is null; returns how many it took.
  static uint32_t HandOff(OutputRing& ring, uint8_t* stream, uint32_t frames);

  VoicePeaks peaks_[kRingBlocks] = {};
  // Blocks the callback has finished reading (written by the callback only).
  std::atomic<uint64_t> blocks_finished_{0};
  // Blocks ready to play, the initial silence included (main thread only).
  std::atomic<uint64_t> blocks_ready_{kRingBlocks};
  std::atomic<uint64_t> underruns_{0};
  std::atomic<uint8_t> volume_{kFullVolume};
};

// Renders count frames of sound into ring at its write index, which moves on.
void RenderFrames(SoundState& sound, OutputRing& ring, uint32_t count);
// Mixes count frames of the voices' values (by voice index; null for a voice
// not heard in them) into ring at its write index, which moves on, and keeps
// the block's peaks; count frames at most 256, inside one block.
void MixIntoRing(SoundState& sound, OutputRing& ring, const int16_t* const (&voices)[kVoiceCount], uint32_t count);

// SDL's fill callback, for any len, with userdata the OutputRing: the ring's
// frames as unsigned 16-bit little-endian stereo, whole published blocks in
// order across calls. Where the next block is not yet published (the main
// thread behind by the whole ring) the rest of the call is silence and
// counts one underrun; the block is played once it is published, so no
// frame is skipped or repeated. A partial frame at the end is silence;
// nothing past len is written. The frames are played at the ring's volume.
void AudioCallback(void* userdata, uint8_t* stream, int len);

// What AudioCallback does for frames * kDeviceFrameBytes bytes, with the
// bytes left out: the same frames taken and blocks finished (and underruns
// counted), for a device that only has to keep pace (the renderer's).
void SkipDeviceFrames(OutputRing& ring, uint32_t frames);

}  // namespace chiptape
