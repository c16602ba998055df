// The sample voices: each output frame, a voice reads its wave slot at its
// position, scales by its volume and steps on at a rate set by its period.
#pragma once

#include <cstdint>

#include "sound/sound_state.h"
#include "sound/voice_table.h"

namespace chiptape {

// A pulse or triangle voice at period p covers its slot's whole sample in
// p x kFramesPerPeriod x freq_modifier output frames.
constexpr double kFramesPerPeriod = 40.0;

// The step of a voice that covers a slot of frames frames in
// units x freq_modifier output frames (units: period x kFramesPerPeriod, or the
// noise period's table entry): the divisor is rounded to single precision
// before the division.
float VoiceStep(uint32_t frames, double units, float freq_modifier);

// count frames of one voice of sound: the same as count calls of VoiceNext,
// as long as nothing writes a register, a slot or the reading choice between
// them. Returns whether the voice is heard in them: true with the values in
// out; false when every one of them is 0 (the voice is disabled, at volume 0
// or on a slot it cannot play), leaving out as it was, while the voice's
// state still moves on as the calls would move it.
bool VoiceFrames(SoundState& sound, Voice voice, int16_t* out, uint32_t count);

// The voice's value for this output frame; the voice moves on by one frame.
int16_t VoiceNext(SoundState& sound, Voice voice);

// How many of the next count frames the enabled triangle's note sounds, its
// counted note (control 0) counted down by them. Past them the voice is
// silent and back at its sample start.
uint32_t CountTriangleFrames(TriangleVoice& voice, uint32_t count);

// The wave slot the voice reads now (an expansion voice's, or kOwnWave).
int32_t SlotOfVoice(const SoundState& sound, Voice voice);

// count frames of an expansion voice reading its slot, a slot of the set,
// at the step that covers the slot's sample in voice.units x freq_modifier
// frames, the values times amplitude; the position moves on as a console
// voice's does. Returns false, moving nothing, when the slot cannot be played.
bool ChipSlotFrames(const SoundState& sound, ChipSlotVoice& voice, float amplitude, int16_t* out, uint32_t count);

}  // namespace chiptape
