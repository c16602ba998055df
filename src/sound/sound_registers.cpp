// Register writes: each one updates the voice state the way its register's
// bits say, with the restart rules that make a note start from its sample start.
#include "sound/sound_registers.h"

#include <cstring>

#include "instruments/wave_bank.h"

SoundRegisterFile SoundRegisters;
uint32_t NoisePeriodTable[16];

float SampleStartOf(int32_t slot) {
  if (slot < 0 || slot >= kWaveSlots) return 0.0f;
  return static_cast<float>(WaveBank[slot].sample_start);
}

void RestartPulse(PulseVoice& voice) { voice.position = SampleStartOf(voice.slot); }
void RestartTriangle() {
  SoundRegisters.triangle.position = SampleStartOf(ChannelMap[Triangle]);
}
void RestartNoise() { SoundRegisters.noise.position = SampleStartOf(ChannelMap[Noise]); }

namespace {

void WritePulseControl(PulseVoice& voice, uint8_t v) {
  int old_volume = voice.volume;
  voice.volume = v & 15;
  if (voice.volume == 0) RestartPulse(voice);
  // A rise of four steps or more starts a new note; a fall never does.
  if (static_cast<int>(voice.volume) - old_volume > 3) RestartPulse(voice);
  uint8_t old_duty = voice.duty;
  voice.duty = (v >> 6) & 3;
  if (voice.duty != old_duty) {
    // The new slot starts where the old one would have restarted.
    RestartPulse(voice);
    voice.slot = ChannelMap[Square0 + voice.duty];
  }
}

void WritePeriodLow(uint32_t& period, uint8_t v) { period = (period & 0xFF00) | v; }
void WritePeriodHigh(uint32_t& period, uint8_t v) {
  period = (period & 0x00FF) | ((v & 7u) << 8);
}

}  // namespace

void WritePulse1Control(uint8_t v) { WritePulseControl(SoundRegisters.pulse1, v); }
void WritePulse1PeriodLow(uint8_t v) { WritePeriodLow(SoundRegisters.pulse1.period, v); }
void WritePulse1PeriodHigh(uint8_t v) { WritePeriodHigh(SoundRegisters.pulse1.period, v); }
void WritePulse2Control(uint8_t v) { WritePulseControl(SoundRegisters.pulse2, v); }
void WritePulse2PeriodLow(uint8_t v) { WritePeriodLow(SoundRegisters.pulse2.period, v); }
void WritePulse2PeriodHigh(uint8_t v) { WritePeriodHigh(SoundRegisters.pulse2.period, v); }

void WriteTriangleLinear(uint8_t v) {
  TriangleVoice& t = SoundRegisters.triangle;
  t.control = v >> 7;
  t.linear_reload = v & 0x7F;
}

void WriteTrianglePeriodLow(uint8_t v) { WritePeriodLow(SoundRegisters.triangle.period, v); }

void WriteTrianglePeriodHigh(uint8_t v) {
  TriangleVoice& t = SoundRegisters.triangle;
  if (t.control == 0) t.remaining = t.linear_reload * LengthTable[(v >> 3) & 31];
  WritePeriodHigh(t.period, v);
}

void WriteNoiseVolume(uint8_t v) {
  SoundRegisters.noise.volume = v & 15;
  if (SoundRegisters.noise.volume == 0) RestartNoise();
}

void WriteNoisePeriod(uint8_t v) { SoundRegisters.noise.period_index = v & 15; }

void WriteSoundEnable(uint8_t v) {
  SoundRegisterFile& r = SoundRegisters;
  r.noise.enabled = (v >> 3) & 1;
  if (!r.noise.enabled) RestartNoise();
  r.triangle.enabled = (v >> 2) & 1;
  if (!r.triangle.enabled) RestartTriangle();
  r.pulse2.enabled = (v >> 1) & 1;
  if (!r.pulse2.enabled) RestartPulse(r.pulse2);
  r.pulse1.enabled = v & 1;
  if (!r.pulse1.enabled) RestartPulse(r.pulse1);
}

uint32_t ReadSoundStatus() {
  const SoundRegisterFile& r = SoundRegisters;
  return r.pulse1.enabled | (r.pulse2.enabled << 1) | (r.triangle.enabled << 2) |
         (r.noise.enabled << 3);
}

void ResetSoundRegisters() {
  std::memset(&SoundRegisters, 0, sizeof SoundRegisters);
  std::memset(NoisePeriodTable, 0, sizeof NoisePeriodTable);
}

bool WriteSoundRegister(uint16_t address, uint8_t value) {
  switch (address) {
    case 0x4000: WritePulse1Control(value); return true;
    case 0x4002: WritePulse1PeriodLow(value); return true;
    case 0x4003: WritePulse1PeriodHigh(value); return true;
    case 0x4004: WritePulse2Control(value); return true;
    case 0x4006: WritePulse2PeriodLow(value); return true;
    case 0x4007: WritePulse2PeriodHigh(value); return true;
    case 0x4008: WriteTriangleLinear(value); return true;
    case 0x400A: WriteTrianglePeriodLow(value); return true;
    case 0x400B: WriteTrianglePeriodHigh(value); return true;
    case 0x400C: WriteNoiseVolume(value); return true;
    case 0x400E: WriteNoisePeriod(value); return true;
    case 0x4015: WriteSoundEnable(value); return true;
    default: return false;
  }
}
