// The ring of mixed frames between the renderer (main thread) and the audio
// callback (the device's thread), the counting hand-off between the two, and
// the per-voice levels of each block rendered into it.
#pragma once

#include <cstdint>

// The machine's output rate, in stereo frames a second: what the voices are
// stepped for, the ring holds, the device plays and every file is written at.
constexpr uint32_t kOutputRate = 44100;

constexpr uint32_t kRingFrames = 4096;
constexpr uint32_t kBlockFrames = 512;
constexpr uint32_t kRingBlocks = kRingFrames / kBlockFrames;

struct StereoFrame {
  int16_t left;
  int16_t right;
};

struct OutputRingData {
  StereoFrame frames[kRingFrames];
  uint32_t write_index;
  uint32_t read_index;
};

extern OutputRingData OutputRing;

// Renders count frames into the ring at the write index, which moves on.
void RenderFrames(uint32_t count);
// Read-only views for the renderer, which takes the frames just rendered:
// the index the next frame goes to, and the ring's frames from index to the
// ring's end (the ring goes on at index 0).
inline uint32_t RingWriteIndex() { return OutputRing.write_index; }
inline const StereoFrame* RingFramesFrom(uint32_t index) { return OutputRing.frames + index % kRingFrames; }

// The hand-off counts whole blocks on both sides. The ring's initial silence
// is eight blocks ready to play. The callback plays block n only once the
// main thread has published it, and the main thread renders block n + 8 only
// once the callback has finished block n, so neither ever touches a block the
// other is using, and every block consumed is made up however late.

// The bytes of one frame as the callback hands it to the device.
constexpr uint32_t kDeviceFrameBytes = 4;

// SDL's fill callback, for any len: the ring's frames as unsigned 16-bit
// little-endian stereo, whole published blocks in order across calls. Where
// the next block is not yet published (the main thread behind by the whole
// ring) the rest of the call is silence and counts one underrun; the block
// is played once it is published, so no frame is skipped or repeated. A
// partial frame at the end is silence; nothing past len is written.
void AudioCallback(void* userdata, uint8_t* stream, int len);
// Main thread: how many blocks the callback has finished that have not been
// rendered anew, 0-8. Each is rendered at the write index, in order.
uint32_t BlocksDue();
// Main thread: the 512 frames before the write index (a whole block, ending
// on a block boundary) may be played.
void PublishBlock();
// Blocks the callback has finished since the hand-off started; the one it
// plays now lies at ring block BlocksPlayed() % 8. Any thread.
uint64_t BlocksPlayed();
// Callbacks that ran out of published blocks. Any thread.
uint64_t RingUnderruns();
// Puts the hand-off at its start (both indices 0, eight silent blocks
// published, none played, no underruns). Only while no callback runs.
void StartRingHandOff();

// The voices, listed wherever they are in the order pulse 1, pulse 2,
// triangle, noise.
constexpr int kVoiceCount = 4;

// The largest magnitude of each voice's values (before the mix) among the
// frames of one ring block. Kept by RenderFrames; the block being rendered
// holds the frames so far.
struct VoicePeaks {
  uint16_t peak[kVoiceCount];
};
const VoicePeaks& RingBlockPeaks(uint32_t ring_block);

// Back to the program-start state: silent ring, no peaks, the hand-off at its start.
void ResetOutputRing();
