// The voice keys' rules over the mute bits.
#include "playback/player_choices.h"

#include <algorithm>

#include "sound/voice_table.h"

namespace chiptape {

int SelectedVoice(const PlayerChoices& choices, int count) { return std::min<int>(choices.selected, count - 1); }

void ToggleVoiceMute(PlayerChoices& choices, uint32_t& muted, int voice, int count) {
  if (voice < 0 || voice >= count) return;
  choices.solo = -1;
  muted ^= 1u << voice;
}

void ToggleSolo(PlayerChoices& choices, uint32_t& muted, int count) {
  const int voice = SelectedVoice(choices, count);
  if (choices.solo == voice) {
    choices.solo = -1;
    muted = choices.muted_before_solo;
    return;
  }
  if (choices.solo < 0) choices.muted_before_solo = muted;
  choices.solo = static_cast<int8_t>(voice);
  // Every other voice of the table, so that the solo holds under either rules.
  muted = kAllVoiceBits & ~(1u << voice);
}

void MoveSelection(PlayerChoices& choices, int step, int count) {
  const int from = SelectedVoice(choices, count);
  choices.selected = static_cast<uint8_t>((from + count + step % count) % count);
}

}  // namespace chiptape
