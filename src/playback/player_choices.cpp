// The voice keys' rules over the mute bits.
#include "playback/player_choices.h"

#include <algorithm>

#include "sound/voice_table.h"

namespace chiptape {

namespace {

// Works the voice keys on masks where bit v stands for voice v. The stored selection may name a
// voice outside the mask, so SelectedVoice resolves it before use; a solo is a mute mask plus the
// one it replaced.
bool Among(int voice, uint32_t voices) { return voice >= 0 && voice < kVoiceCount && (voices >> voice & 1) != 0; }

}  // namespace

int SelectedVoice(const PlayerChoices& choices, uint32_t voices) {
  for (int v = std::min<int>(choices.selected, kVoiceCount - 1); v >= 0; --v) {
    if (Among(v, voices)) return v;
  }
  for (int v = 0; v < kVoiceCount; ++v) {
    if (Among(v, voices)) return v;
  }
  return 0;
}

int NthVoice(uint32_t voices, int n) {
  for (int v = 0; v < kVoiceCount && n >= 0; ++v) {
    // n drops only at voices in the mask: with bits 0, 1 and 3 set, n = 2 gives voice 3.
    if (Among(v, voices) && n-- == 0) return v;
  }
  return -1;
}

void ToggleVoiceMute(PlayerChoices& choices, uint32_t& muted, int voice, uint32_t voices) {
  if (!Among(voice, voices)) return;
  choices.solo = -1;
  muted ^= 1u << voice;
}

void ToggleSolo(PlayerChoices& choices, uint32_t& muted, uint32_t voices) {
  const int voice = SelectedVoice(choices, voices);
  if (choices.solo == voice) {
    choices.solo = -1;
    muted = choices.muted_before_solo;
    return;
  }
  // Moving a solo to another voice must not save the first solo's mask as the bits to return to.
  if (choices.solo < 0) choices.muted_before_solo = muted;
  choices.solo = static_cast<int8_t>(voice);
  // Every other voice of the table, so that the solo holds under either rules.
  muted = kAllVoiceBits & ~(1u << voice);
}

void MoveSelection(PlayerChoices& choices, int step, uint32_t voices) {
  const int from = SelectedVoice(choices, voices);
  int v = from;
  do {
    // Adding kVoiceCount keeps the remainder from going negative when step is -1 at voice 0.
    v = (v + kVoiceCount + step) % kVoiceCount;
  } while (v != from && !Among(v, voices));
  choices.selected = static_cast<uint8_t>(v);
}

}  // namespace chiptape
