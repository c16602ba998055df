// The expansion voices' frames within one stretch of the console rules'
// rendering: each voice renders in runs of frames over which its chip's view
// of it keeps its slot, pitch and note (a run ends only when that voice's
// own view changes so, so that one voice bent every frame, an FDS under
// modulation, cuts no other voice's runs), its loudness taken frame by
// frame within the run (envelopes move it without ending one). The MMC5's
// PCM level is a value a frame.
#pragma once

#include <cstdint>

#include "sound/chip_voices.h"
#include "sound/sound_state.h"

namespace chiptape {

// The most frames a stretch holds (RenderConsoleFrames' values).
constexpr uint32_t kStretchFrames = 256;
// A chip that moves by its own clock (an FDS envelope or modulation, an
// MMC5 decay, a 5B envelope) is looked at on every song frame that is a
// multiple of this: 2756 times a second, far above any envelope's or
// vibrato's rate, and the song's frames, not the stretches they are cut
// into, decide which.
constexpr uint64_t kChipClockFrames = 16;

class ChipRuns {
 public:
  using Values = int16_t[kVoiceCount][kStretchFrames];

  // For a stretch of sound's frames into values, setting heard for each
  // voice that adds anything.
  ChipRuns(SoundState& sound, Values& values, bool (&heard)[kVoiceCount]);

  // At frame i of the stretch (the song's frame song_frame), the chips run
  // to its start: after a write, or on a frame kChipClockFrames divides
  // while a chip moves, the views that differ from their runs' are taken,
  // rendering the runs they end; and the PCM voice's value for frame i.
  void AtFrame(uint32_t i, uint64_t song_frame);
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
  int voices_[kChipVoiceCount];  // the named chips' voices, but the PCM
  int voice_count_ = 0;
  // Each voice's view of its run: left unset, as a stretch of a tune with no
  // chip never reads it and one with chips writes each at its frame 0.
  union Views {
    Views() {}
    ChipVoice voice[kChipVoiceCount];
  } of_runs_;
  uint32_t run_starts_[kChipVoiceCount] = {};
  // Within each voice's run, the frames where its amplitude changes (the
  // first is the run's start) and the amplitude from each.
  uint32_t change_frames_[kChipVoiceCount][kStretchFrames];
  float change_amplitudes_[kChipVoiceCount][kStretchFrames];
  uint32_t change_counts_[kChipVoiceCount] = {};
  uint32_t changes_ = 0;
};

}  // namespace chiptape
