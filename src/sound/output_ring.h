// The ring of mixed frames between the renderer (main thread) and the audio
// callback (the device's thread), and the one flag between the two.
#pragma once

#include <cstdint>

constexpr uint32_t kRingFrames = 4096;
constexpr uint32_t kBlockFrames = 512;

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
// SDL's fill callback: unsigned 16-bit little-endian stereo.
void AudioCallback(void* userdata, uint8_t* stream, int len);
uint8_t IsBlockConsumed();
void ClearBlockConsumed();

// Back to the program-start state: silent ring, indices 0, flag clear.
void ResetOutputRing();
