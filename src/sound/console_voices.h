// The voices under the console rules: what each plays is set, frame by frame,
// from the views of the console's sound unit (loudness from its envelope or
// constant volume, silence from its counters and sweep, pitch from t + 1 and
// the sweep, note-ons from fourth-register writes, the noise's mode and
// period), and the DPCM voice's value from the DMC's level.
#pragma once

#include <cstdint>

#include "sound/sound_state.h"

namespace chiptape {

// The frames the triangle fades over once its counters stop it, so that it
// stops without a click (2 ms).
constexpr uint32_t kTriangleReleaseFrames = 88;

// The noise voice's units (as the default rules' kNoisePeriodTable gives
// them) for a console timer period: a slot plays at its recording's own rate
// at the period of index 8 on NTSC (202 CPU cycles), and at every other
// period by the ratio of the two.
constexpr double kConsoleNoiseUnitsPerCycle = 160.0 / 202.0;

// The DPCM voice's value per DMC level step away from its reference: the
// 7-bit level's full swing spans the whole 16-bit range.
constexpr double kDpcmValuePerLevel = 516.0;
// The reference follows the level as a first-order high-pass at this
// frequency would, so that a level the DMC holds is no offset in the mix.
constexpr double kDpcmHighPassHz = 20.0;
// After this many frames with no sample playing and no $4011 write, a $4011
// write sets the reference to the new level at once: a tune setting a level
// is not heard as a click.
constexpr uint32_t kDpcmIdleFrames = 44;

// The inputs the slot voices take from the unit in one frame. Two frames with
// equal inputs (and no note-on between them) render as one run.
struct ConsoleVoiceInputs {
  PulseView pulse1, pulse2;
  TriangleView triangle;
  NoiseView noise;
  bool operator==(const ConsoleVoiceInputs& o) const;
};

// The slot voices (their mute bits) whose inputs differ between a and b.
uint32_t ChangedConsoleVoices(const ConsoleVoiceInputs& a, const ConsoleVoiceInputs& b);

// What the unit in sound says the slot voices do now.
ConsoleVoiceInputs ReadConsoleVoices(const SoundState& sound);

// Sets the slot voices' records from inputs for the frames about to render:
// the note-ons not yet taken return their voice to its sample start, a duty
// change moves a pulse to its slot without a restart, and a triangle its
// counters stop starts its fade. Returns whether any voice took a note-on.
bool TakeConsoleVoices(SoundState& sound, const ConsoleVoiceInputs& inputs);

// The triangle's gain for the frame `frame` frames into its fade (1 before
// one starts).
double TriangleReleaseGain(uint32_t release_left);

// For a run without the voices (the length search's): the DPCM voice's
// bookkeeping as the frames since the last call would have left it, taken as
// settled when no sample played and no $4011 write came since then, so that
// ConsoleVoicesSilent can be asked without rendering.
void SettleDpcmWithoutVoices(SoundState& sound);

// The DPCM voice's value for the frame that starts now, from the DMC level's
// mean over the frame before (the unit's mark is set again for the next).
int16_t NextDpcmValue(SoundState& sound);

}  // namespace chiptape
