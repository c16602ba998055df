// The voice keys' rules over the mute bits.
#include "playback/player_choices.h"

#include "sound/voice_table.h"

namespace chiptape {

void ToggleVoiceMute(PlayerChoices& choices, uint32_t& muted, int voice) {
  if (voice < 0 || voice >= kVoiceCount) return;
  choices.solo = -1;
  muted ^= 1u << voice;
}

void ToggleSolo(PlayerChoices& choices, uint32_t& muted) {
  const int voice = choices.selected;
  if (choices.solo == voice) {
    choices.solo = -1;
    muted = choices.muted_before_solo;
    return;
  }
  if (choices.solo < 0) choices.muted_before_solo = muted;
  choices.solo = static_cast<int8_t>(voice);
  muted = kAllVoiceBits & ~(1u << voice);
}

void MoveSelection(PlayerChoices& choices, int step) {
  choices.selected = static_cast<uint8_t>((choices.selected + kVoiceCount + step % kVoiceCount) % kVoiceCount);
}

}  // namespace chiptape
