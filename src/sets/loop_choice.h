// Where a slot's sound starts and where it loops: leading silence trimmed, a
// loop of whole cycles in the steady part of a tone (or a stretch of a noise)
// chosen so that it joins without a step, and the join smoothed by a crossfade.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace chiptape {

// Below this fraction of the sound's peak a frame counts as silence.
constexpr double kSilenceLevel = 0.01;
// A join whose cycle before the end differs from the cycle before the loop's
// start by at most this fraction of their level is taken as it is found.
constexpr double kGoodJoin = 0.05;

// The first frame at or above kSilenceLevel of the peak (sound.size() when
// there is none).
size_t FirstSoundingFrame(const std::vector<float>& sound);

// The frame after the last one at or above kSilenceLevel of the peak.
size_t SoundingEnd(const std::vector<float>& sound);

struct SoundLoop {
  uint32_t start;  // first frame of the loop
  uint32_t end;    // one past its last frame; the sound is kept up to here
  uint32_t crossfade_frames;
};

// A loop for a tone whose cycles are cycle_frames long (whole), within its
// first most_frames frames: from the first steady cycle on, the longest loop
// of whole cycles whose join is good, or else the one that joins best.
// Cycles count from frame 0. Returns end 0 when the sound is shorter than
// three cycles.
SoundLoop ChooseToneLoop(const std::vector<float>& sound, uint32_t cycle_frames,
                         uint32_t most_frames);

// A loop for a noise within its first most_frames frames: the last stretch
// still within 1/8 of its loudest level, at most kNoiseLoopFrames long.
// Returns end 0 when the sound is too short to loop.
constexpr uint32_t kNoiseLoopFrames = 8192;
SoundLoop ChooseNoiseLoop(const std::vector<float>& sound, uint32_t most_frames);

// Blends the loop's last crossfade_frames frames into the frames before its
// start, so that the frame before the end equals the frame before the start
// and the voice going round reads on as if the sound went on. Equal power for
// a noise (uncorrelated sides), equal gain for a tone. Needs start >=
// crossfade_frames and end - start >= crossfade_frames.
void CrossfadeLoop(std::vector<float>& sound, const SoundLoop& loop, bool noise);

}  // namespace chiptape
