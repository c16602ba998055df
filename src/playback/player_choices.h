// What the player's keys choose beside the song: the voice selected for m
// and s, a solo in force with the mute bits it replaced, and whether the
// song repeats. Part of the pass state, so a machine carries its own and the
// renderer's --keys make the same choices as the player's keys. The voices
// the keys reach are the first `count` of the shown order: the ones the
// rules in force have (VoiceCountUnder).
#pragma once

#include <cstdint>

namespace chiptape {

struct PlayerChoices {
  uint8_t selected = 0;            // the selected voice's index (the shown order)
  int8_t solo = -1;                // the voice heard alone; -1: no solo in force
  uint32_t muted_before_solo = 0;  // the mute bits the solo replaced
  bool repeat = false;             // the song's end is not acted on: it plays for ever
};

// The voice m and s act on among count voices: the selected one, or the
// last when fewer voices are there than when it was selected.
int SelectedVoice(const PlayerChoices& choices, int count);
// Mutes voice (an index below count) or unmutes it, in muted (the sound
// state's bits); another index changes nothing. A solo in force ends there,
// leaving the bits as they are but for this voice's.
void ToggleVoiceMute(PlayerChoices& choices, uint32_t& muted, int voice, int count);
// The s key among count voices: with no solo, or a solo of another voice,
// only the selected voice is heard (the bits from before a solo are kept);
// on the voice soloed, the solo ends and the bits from before it return.
void ToggleSolo(PlayerChoices& choices, uint32_t& muted, int count);
// Moves the selection by step (1 or -1) through count voices, round from
// the last to the first and back.
void MoveSelection(PlayerChoices& choices, int step, int count);

}  // namespace chiptape
