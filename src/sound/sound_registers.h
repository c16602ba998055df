// The register writes of $4000-$4015: what each leaves for the four voices in
// a sound state's register file.
#pragma once

#include <array>
#include <cstdint>

#include "sound/sound_state.h"

namespace chiptape {

// The noise voice covers its slot in (16 - period) units of this many output
// frames times freq_modifier.
constexpr uint32_t kNoisePeriodUnit = 160;
// Entry i = (16 - i) * kNoisePeriodUnit.
inline constexpr std::array<uint32_t, 16> kNoisePeriodTable = [] {
  std::array<uint32_t, 16> table{};
  for (uint32_t i = 0; i < 16; ++i) table[i] = (16 - i) * kNoisePeriodUnit;
  return table;
}();
// The APU's length-counter table, indexed by bits 3-7 of a $400B write.
inline constexpr uint32_t LengthTable[32] = {
    10, 254, 20, 2,  40, 4,  80, 6,  160, 8,  60, 10, 14, 12, 26, 14,
    12, 16,  24, 18, 48, 20, 96, 22, 192, 24, 72, 26, 16, 28, 32, 30,
};

// One function per register of $4000-$4015: each takes the byte the tune
// writes, sets the fields its bits name, and returns the voice to its sample
// start where the write starts a new note.
void WritePulse1Control(SoundState& sound, uint8_t v);
void WritePulse1PeriodLow(SoundState& sound, uint8_t v);
void WritePulse1PeriodHigh(SoundState& sound, uint8_t v);
void WritePulse2Control(SoundState& sound, uint8_t v);
void WritePulse2PeriodLow(SoundState& sound, uint8_t v);
void WritePulse2PeriodHigh(SoundState& sound, uint8_t v);
void WriteTriangleLinear(SoundState& sound, uint8_t v);
void WriteTrianglePeriodLow(SoundState& sound, uint8_t v);
void WriteTrianglePeriodHigh(SoundState& sound, uint8_t v);
void WriteNoiseVolume(SoundState& sound, uint8_t v);
void WriteNoisePeriod(SoundState& sound, uint8_t v);
void WriteSoundEnable(SoundState& sound, uint8_t v);
// The write of one register by its address: the operation above that $4000-
// $4015 names; false (and nothing changes) for an address none of them has.
bool WriteSoundRegister(SoundState& sound, uint16_t address, uint8_t value);
// Bits 0-3: pulse 1, pulse 2, triangle and noise enabled.
uint32_t ReadSoundStatus(const SoundState& sound);

// The sample_start of a slot of set as a position; 0 for a slot number
// outside 0-7.
float SampleStartOf(const InstrumentSet& set, int32_t slot);
// The slot the noise voice plays: the map's Noise, or under the console rules
// in short mode its NoiseRandom when the configuration gave one.
int32_t NoiseSlot(const SoundState& sound);
// "Return the voice to its sample start" for each voice.
void RestartPulse(const InstrumentSet& set, PulseVoice& voice);
void RestartTriangle(SoundState& sound);
void RestartNoise(SoundState& sound);

}  // namespace chiptape
