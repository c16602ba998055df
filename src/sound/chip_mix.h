// How loud the expansion chips' voices are in the mix, against the console's
// pulse: each chip's figure from the chip table (hardware measurements of
// its reference tone against a full console pulse) times the voice's full
// scale, on each side the mean of the gains a console pulse has on the two
// sides. The voices are summed into one addend a side before the mix adds
// them after the console's voices.
#pragma once

#include <cstdint>

#include "sound/voice_table.h"

namespace chiptape {

// A console pulse's mean gain on one side: (near 0.2 + far 0.5) / 2. An
// expansion voice at its chip's reference tone plays its recording at full
// scale, as the pulse at volume 15 does, and sounds as loud as the figure
// says.
constexpr double kConsolePulseSideGain = 0.35;
// The MMC5's PCM voice value per level step; the console's DAC makes 516 a
// step in the DPCM voice, mixed at the centre gain 0.25, and a PCM step
// sounds as one of the DAC's.
constexpr double kPcmValuePerLevel = 128.0;
constexpr double kConsoleDacSideGainPerStep = 516.0 * 0.25;

// The most frames the chips' sides are worked out for at once.
constexpr uint32_t kChipSidesFrames = 256;

// An expansion voice's gain on each side, for its values (a sample at full
// scale times its amplitude, or the PCM's level steps).
double ChipSideGain(const VoiceRow& row);

// The two addends for count frames (at most kChipSidesFrames) from the
// expansion voices' values in voices (null: not heard), each times its
// gain, summed and clamped to -32767..32767.
void MixChipSides(const int16_t* const (&voices)[kVoiceCount], uint32_t count, int16_t* left, int16_t* right);

}  // namespace chiptape
