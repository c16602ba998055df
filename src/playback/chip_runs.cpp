// Each expansion voice's runs of equal views, and its loudness frame by frame.
#include "playback/chip_runs.h"

#include <algorithm>

namespace chiptape {

namespace {

// Views that render alike but for their loudness.
bool SameRun(const ChipVoice& a, const ChipVoice& b) {
  // Loudness counts only as zero or not: a fade from 0.5 to 0.25 stays in the run, one from 0.25
  // to 0 ends it.
  return a.sounding == b.sounding && a.hz == b.hz && a.note_ons == b.note_ons && a.timbre == b.timbre &&
         a.unplayable == b.unplayable && a.overdriven == b.overdriven && (a.amplitude > 0.0) == (b.amplitude > 0.0);
}

}  // namespace

ChipRuns::ChipRuns(SoundState& sound, Values& values, bool (&heard)[kVoiceCount])
    : sound_(sound), values_(values), heard_(heard) {
  if (sound.chips.named == 0) return;
  for (int n = 0; n < kChipVoiceCount; ++n)
    if (n != kPcmVoice && sound.chips.Has(kChipVoices[n].chip)) voices_[voice_count_++] = n;
}

// Renders frames run_starts_[n] to to - 1 from the settings TakeChipVoice last stored, so it has
// to come before the next view is taken. At frame 0 the run is empty and it returns at once.
void ChipRuns::EndRun(int n, uint32_t to) {
  const uint32_t from = run_starts_[n];
  if (to <= from) return;
  const int v = kConsoleVoiceCount + n;
  int16_t* out = values_[v];
  const uint32_t changes = change_counts_[n];
  const bool one_amplitude = changes == 1;
  // A single amplitude goes straight to the renderer; several are applied afterwards to frames
  // rendered at 1.0. With 0.5 from frame 10 and 0.25 from 30 in a run ending at 50, frames 10-29
  // are halved and 30-49 quartered.
  const float amplitude = one_amplitude ? change_amplitudes_[n][0] : 1.0f;
  if (!ChipVoiceFrames(sound_, n, out + from, to - from, amplitude)) {
    std::fill(out + from, out + to, int16_t{0});
    return;
  }
  heard_[v] = true;
  if (one_amplitude) return;
  for (uint32_t c = 0; c < changes; ++c) {
    const uint32_t end = c + 1 < changes ? change_frames_[n][c + 1] : to;
    const float a = change_amplitudes_[n][c];
    for (uint32_t i = change_frames_[n][c]; i < end; ++i) out[i] = static_cast<int16_t>(out[i] * a);
  }
}

void ChipRuns::AtFrame(uint32_t i, uint64_t song_frame) {
  ExpansionChips& chips = sound_.chips;
  if (chips.named == 0) return;
  if (chips.Has(ExpansionChip::kMmc5)) {
    const int v = kConsoleVoiceCount + kPcmVoice;
    values_[v][i] = NextPcmValue(sound_);
    heard_[v] = heard_[v] || values_[v][i] != 0;
  }
  // The views can only differ once a chip has been written, or while a
  // chip's own clock moves it: then only that chip's voices are read.
  const bool written = i == 0 || chips.changes != changes_;
  // Frame 0 counts as written, so every voice's view is taken there before of_runs_ is compared
  // with anything.
  if (!written && (song_frame % kChipClockFrames != 0 || !chips.Moving())) return;
  changes_ = chips.changes;
  for (int k = 0; k < voice_count_; ++k) {
    const int n = voices_[k];
    if (!written && !ChipVoiceMoving(sound_, n)) continue;
    const ChipVoice view = ReadChipVoice(sound_, n);
    if (i > 0 && view == of_runs_.voice[n]) continue;
    const float amplitude = static_cast<float>(view.amplitude);
    if (i > 0 && SameRun(view, of_runs_.voice[n])) {
      // Louder or quieter in the same run.
      sound_.chip_voices.voices[n].amplitude = amplitude;
      // At most one entry a frame, the run's start included, so kStretchFrames entries are enough.
      change_frames_[n][change_counts_[n]] = i;
      change_amplitudes_[n][change_counts_[n]++] = amplitude;
    } else {
      // The old run is rendered first, since TakeChipVoice replaces the settings it plays with.
      EndRun(n, i);
      TakeChipVoice(sound_, n, view);
      run_starts_[n] = i;
      change_frames_[n][0] = i;
      change_amplitudes_[n][0] = amplitude;
      change_counts_[n] = 1;
    }
    of_runs_.voice[n] = view;
  }
}

void ChipRuns::Quiet(uint32_t i, uint32_t last) {
  if (!sound_.chips.Has(ExpansionChip::kMmc5)) return;
  const int v = kConsoleVoiceCount + kPcmVoice;
  // AtFrame is not called for these frames, so their values would stay unset. The other voices'
  // open runs simply extend over them.
  std::fill(values_[v] + i + 1, values_[v] + last + 1, int16_t{0});
}

// A run is otherwise rendered only when a later view ends it, so without this each voice's last
// run would be missing.
void ChipRuns::Finish(uint32_t to) {
  for (int k = 0; k < voice_count_; ++k) EndRun(voices_[k], to);
}

}  // namespace chiptape
