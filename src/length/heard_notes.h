// What each voice makes heard after a play call, in the terms the near-loop
// rule compares: how loud, on which slot, at what pitch, from the register
// state under the default sound rules and from the console's unit under its
// rules (HeardNotesOf).
#pragma once

#include <array>
#include <cstdint>

#include "sound/sound_state.h"
#include "sound/voice_table.h"

namespace chiptape {

// Pitches are counted in sixteenths of an equal-tempered semitone, so that
// a tolerance is a number of them whatever the voice.
constexpr int kPitchStepsPerSemitone = 16;

struct VoiceNote {
  // 0: silent by its registers; 1-4: sounding, its volume in buckets of
  // four steps (1-4, 5-8, 9-12, 13-15); a sounding triangle is 4.
  uint8_t level = 0;
  int8_t slot = -1;    // the wave slot it plays
  uint16_t pitch = 0;  // in kPitchStepsPerSemitone steps, higher is higher
  bool operator==(const VoiceNote&) const = default;
};

// One note for each voice, by the voice's index (the shown order).
using HeardNotes = std::array<VoiceNote, kVoiceCount>;

// The level of a volume of 0-15 (0 for 0).
uint8_t LevelOfVolume(uint8_t volume);

// The pitch of a pulse's or the triangle's period, on an equal-tempered grid
// (the NES's A 440 falls on a whole semitone).
uint16_t PitchOfPeriod(uint32_t period);

// The pitch of a frequency on the same grid (0 for none).
uint16_t HeardPitchOfHz(double hz);

// The pitch given to the noise's period index: a step of the index is far
// beyond any tolerance, so only equal indices sound alike.
uint16_t PitchOfNoiseIndex(uint8_t index);

// Each voice's note as sound leaves it (by its rules); a voice that
// AllVoicesSilent would call silent has level 0.
HeardNotes HeardNotesOf(const SoundState& sound);

}  // namespace chiptape
