// The stereo mix of the voices with the cross-fed echo.
#pragma once

#include <cstdint>

#include "sound/output_ring.h"
#include "sound/sound_state.h"
#include "sound/voice_table.h"

namespace chiptape {

// The plain rule of one add: source x gain in double precision, truncated,
// added to accumulator and clamped to -32767..32767. The mix's whole-number
// gains (mix_forms.h) equal it.
void SaturatingAdd(int16_t& accumulator, int16_t source, float gain);
// One output frame: each voice's next value weighed into both sides with the
// echo lines added, the echo moving on by one frame.
void MixFrame(SoundState& sound, int16_t& left, int16_t& right);
// count frames, as count calls of MixFrame would make them, from the voices'
// values for those frames by voice index (as their frame functions give
// them; null for a voice not heard in any of them, whose values are all 0).
// The voices muted in sound add nothing.
void MixValues(SoundState& sound, uint32_t count, const int16_t* const (&voices)[kVoiceCount], StereoFrame* out);

}  // namespace chiptape
