// Each expansion voice's runs of equal views.
#include "playback/chip_runs.h"

#include <algorithm>

#include "sound/voices.h"

namespace chiptape {

namespace {

// The expansion voice whose value is set frame by frame, as the DPCM's is.
constexpr int kPcmVoice = [] {
  for (int n = 0; n < kChipVoiceCount; ++n)
    if (kChipVoices[n].kind == ChipVoiceKind::kMmc5Pcm) return n;
  return -1;
}();

}  // namespace

void ChipRuns::EndRun(int n, uint32_t to) {
  const uint32_t from = run_starts_[n];
  if (to <= from) return;
  const int v = kConsoleVoiceCount + n;
  if (VoiceFrames(sound_, static_cast<Voice>(v), values_[v] + from, to - from)) {
    heard_[v] = true;
  } else {
    std::fill(values_[v] + from, values_[v] + to, int16_t{0});
  }
}

void ChipRuns::AtFrame(uint32_t i) {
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
  if (!written && !chips.Moving()) return;
  changes_ = chips.changes;
  for (int n = 0; n < kChipVoiceCount; ++n) {
    if (n == kPcmVoice || !chips.Has(kChipVoices[n].chip)) continue;
    if (!written && !ChipVoiceMoving(sound_, n)) continue;
    const ChipVoice view = ReadChipVoice(sound_, n);
    if (i > 0 && view == of_runs_.voices[n]) continue;
    EndRun(n, i);
    TakeChipVoice(sound_, n, view);
    of_runs_.voices[n] = view;
    run_starts_[n] = i;
  }
}

void ChipRuns::Quiet(uint32_t i, uint32_t last) {
  if (!sound_.chips.Has(ExpansionChip::kMmc5)) return;
  const int v = kConsoleVoiceCount + kPcmVoice;
  std::fill(values_[v] + i + 1, values_[v] + last + 1, int16_t{0});
}

void ChipRuns::Finish(uint32_t to) {
  if (sound_.chips.named == 0) return;
  for (int n = 0; n < kChipVoiceCount; ++n) {
    if (n != kPcmVoice && sound_.chips.Has(kChipVoices[n].chip)) EndRun(n, to);
  }
}

}  // namespace chiptape
