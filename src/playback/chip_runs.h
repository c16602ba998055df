// The expansion voices' frames within one stretch of the console rules'
// rendering: each voice renders in runs of frames over which its chip's view
// of it stays the same, a run ending only when that voice's own view
// changes, so that one voice bent every frame (an FDS under modulation) does
// not cut the others' runs. The MMC5's PCM level is a value a frame.
#pragma once

#include <cstdint>

#include "sound/chip_voices.h"
#include "sound/sound_state.h"

namespace chiptape {

// The most frames a stretch holds (RenderConsoleFrames' values).
constexpr uint32_t kStretchFrames = 256;

class ChipRuns {
 public:
  using Values = int16_t[kVoiceCount][kStretchFrames];

  // For a stretch of sound's frames into values, setting heard for each
  // voice that adds anything.
  ChipRuns(SoundState& sound, Values& values, bool (&heard)[kVoiceCount])
      : sound_(sound), values_(values), heard_(heard) {}

  // At frame i of the stretch, the chips run to its start: the views that
  // differ from their runs' are taken, rendering the runs they end; the PCM
  // voice's value for frame i.
  void AtFrame(uint32_t i);
  // Frames i + 1 to last, in which nothing changes (a quiet stretch): the
  // PCM voice is 0 in them.
  void Quiet(uint32_t i, uint32_t last);
  // Renders every run still open up to the stretch's end, `to`.
  void Finish(uint32_t to);

 private:
  void EndRun(int n, uint32_t to);

  SoundState& sound_;
  Values& values_;
  bool (&heard_)[kVoiceCount];
  ChipVoiceInputs of_runs_{};
  uint32_t run_starts_[kChipVoiceCount] = {};
  uint32_t changes_ = 0;
};

}  // namespace chiptape
