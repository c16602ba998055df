// What the player's keys choose beside the song: the voice selected for m
// and s, a solo in force with the mute bits it replaced, and whether the
// song repeats. Part of the pass state, so a machine carries its own and the
// renderer's --keys make the same choices as the player's keys. The voices
// the keys reach are given as their mute bits: those the rules in force have
// for the tune (AllVoiceBitsUnder), which under the console rules skip the
// voices of the chips a tune does not name.
#pragma once

#include <cstdint>

namespace chiptape {

struct PlayerChoices {
  uint8_t selected = 0;            // the selected voice's index (the shown order)
  int8_t solo = -1;                // the voice heard alone; -1: no solo in force
  uint32_t muted_before_solo = 0;  // the mute bits the solo replaced
  bool repeat = false;             // the song's end is not acted on: it plays for ever
};

// The voice m and s act on among `voices`: the selected one, or when it is
// not among them the nearest below it that is (the first when none is).
int SelectedVoice(const PlayerChoices& choices, uint32_t voices);
// The n-th (from 0) of `voices` in the shown order, or -1 when there are
// not that many: the voice of the n-th row shown, which a number key mutes.
int NthVoice(uint32_t voices, int n);
// Mutes voice (one of `voices`) or unmutes it, in muted (the sound state's
// bits); another index changes nothing. A solo in force ends there, leaving
// the bits as they are but for this voice's.
void ToggleVoiceMute(PlayerChoices& choices, uint32_t& muted, int voice, uint32_t voices);
// The s key among `voices`: with no solo, or a solo of another voice, only
// the selected voice is heard (the bits from before a solo are kept); on the
// voice soloed, the solo ends and the bits from before it return.
void ToggleSolo(PlayerChoices& choices, uint32_t& muted, uint32_t voices);
// Moves the selection by step (1 or -1) to the next of `voices` that way,
// round from the last to the first and back.
void MoveSelection(PlayerChoices& choices, int step, uint32_t voices);

}  // namespace chiptape
