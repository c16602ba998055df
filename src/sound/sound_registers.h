// The state that the tune's writes to $4000-$4015 leave for the four voices.
#pragma once

#include <cstdint>

struct PulseVoice {
  uint8_t volume;   // 0-15
  uint32_t period;  // bits 0-10
  uint8_t duty;     // 0-3, selects ChannelMap Square0-Square3
  uint8_t enabled;
  int32_t slot;
  float position;
  float step;
};

struct TriangleVoice {
  uint32_t period;
  uint8_t enabled;
  uint32_t linear_reload;  // 0-127
  uint8_t control;         // 1: sounds while linear_reload != 0, without counting
  uint32_t remaining;      // frames still to sound while control is 0
  float position;
  float step;
};

struct NoiseVoice {
  uint8_t volume;
  uint8_t period_index;  // 0-15, into NoisePeriodTable
  uint8_t enabled;
  float position;
  float step;
};

struct SoundRegisterFile {
  PulseVoice pulse1;
  PulseVoice pulse2;
  TriangleVoice triangle;
  NoiseVoice noise;
};

extern SoundRegisterFile SoundRegisters;

// The noise voice covers its slot in (16 - period) units of this many output
// frames times freq_modifier.
constexpr uint32_t kNoisePeriodUnit = 160;
// Built by SoundStart: entry i = (16 - i) * kNoisePeriodUnit.
extern uint32_t NoisePeriodTable[16];
// The APU's length-counter table, indexed by bits 3-7 of a $400B write.
inline constexpr uint32_t LengthTable[32] = {
    10, 254, 20, 2,  40, 4,  80, 6,  160, 8,  60, 10, 14, 12, 26, 14,
    12, 16,  24, 18, 48, 20, 96, 22, 192, 24, 72, 26, 16, 28, 32, 30,
};

// One function per register of $4000-$4015: each takes the byte the tune
// writes, sets the fields its bits name, and returns the voice to its sample
// start where the write starts a new note.
void WritePulse1Control(uint8_t v);
void WritePulse1PeriodLow(uint8_t v);
void WritePulse1PeriodHigh(uint8_t v);
void WritePulse2Control(uint8_t v);
void WritePulse2PeriodLow(uint8_t v);
void WritePulse2PeriodHigh(uint8_t v);
void WriteTriangleLinear(uint8_t v);
void WriteTrianglePeriodLow(uint8_t v);
void WriteTrianglePeriodHigh(uint8_t v);
void WriteNoiseVolume(uint8_t v);
void WriteNoisePeriod(uint8_t v);
void WriteSoundEnable(uint8_t v);
// The write of one register by its address: the operation above that $4000-
// $4015 names; false (and nothing changes) for an address none of them has.
bool WriteSoundRegister(uint16_t address, uint8_t value);
// Bits 0-3: pulse 1, pulse 2, triangle and noise enabled.
uint32_t ReadSoundStatus();

// The sample_start of a slot as a position; 0 for a slot number outside 0-7.
float SampleStartOf(int32_t slot);
// "Return the voice to its sample start" for each voice.
void RestartPulse(PulseVoice& voice);
void RestartTriangle();
void RestartNoise();

// Back to the program-start state: every field zero, NoisePeriodTable empty.
void ResetSoundRegisters();
