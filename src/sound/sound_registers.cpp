// Register writes: each one updates the voice state the way its register's
// bits say, with the restart rules that make a note start from its sample start.
#include "sound/sound_registers.h"

namespace chiptape {

// A slot outside 0..kWaveSlots-1 gives position 0 instead of reading past the slots, so callers
// need not check the slot first.
float SampleStartOf(const InstrumentSet& set, int32_t slot) {
  if (slot < 0 || slot >= kWaveSlots) return 0.0f;
  return static_cast<float>(set.slots[slot].sample_start);
}

// The slot comes from the voice, not from the map, so the result depends on whether voice.slot is
// changed before or after the call.
void RestartPulse(const InstrumentSet& set, PulseVoice& voice) { voice.position = SampleStartOf(set, voice.slot); }
void RestartTriangle(SoundState& sound) {
  sound.registers.triangle.position = SampleStartOf(*sound.set, sound.set->map[ChannelMapEntry::kTriangle]);
}
// The kNoiseRandom entry is used only when three things hold together: console rules, a nonzero
// short_mode and a set that gives that entry. Otherwise the kNoise entry is played.
int32_t NoiseSlot(const SoundState& sound) {
  const ChannelMap& map = sound.set->map;
  const bool random = sound.rules == SoundRules::kConsole && sound.registers.noise.short_mode != 0 &&
                      map.given[EntryIndex(ChannelMapEntry::kNoiseRandom)];
  return map[random ? ChannelMapEntry::kNoiseRandom : ChannelMapEntry::kNoise];
}

void RestartNoise(SoundState& sound) { sound.registers.noise.position = SampleStartOf(*sound.set, NoiseSlot(sound)); }

namespace {

void WritePulseControl(const InstrumentSet& set, PulseVoice& voice, uint8_t v) {
  // Taken before the new volume is stored, since the rise below is measured from it: 2 to 6
  // restarts the note, 2 to 5 does not.
  int old_volume = voice.volume;
  voice.volume = v & 15;
  // Every write of volume 0 rewinds the voice, even when it was 0 already.
  if (voice.volume == 0) RestartPulse(set, voice);
  // A rise of four steps or more starts a new note; a fall never does.
  if (static_cast<int>(voice.volume) - old_volume > 3) RestartPulse(set, voice);
  uint8_t old_duty = voice.duty;
  voice.duty = (v >> 6) & 3;
  if (voice.duty != old_duty) {
    // The new slot starts where the old one would have restarted.
    RestartPulse(set, voice);
    // Looked up only when the duty changes, so writing the same duty again keeps the slot being
    // played.
    voice.slot = set.map[SquareEntry(voice.duty)];
  }
}

void WritePeriodLow(uint32_t& period, uint8_t v) { period = (period & 0xFF00) | v; }
// Replaces bits 8 to 10 and keeps the low byte: period 0x1AB with v 0xFA becomes 0x2AB. The
// position is untouched, so a pitch change does not restart the note.
void WritePeriodHigh(uint32_t& period, uint8_t v) { period = (period & 0x00FF) | ((v & 7u) << 8); }

}  // namespace

void WritePulse1Control(SoundState& sound, uint8_t v) { WritePulseControl(*sound.set, sound.registers.pulse1, v); }
void WritePulse1PeriodLow(SoundState& sound, uint8_t v) { WritePeriodLow(sound.registers.pulse1.period, v); }
void WritePulse1PeriodHigh(SoundState& sound, uint8_t v) { WritePeriodHigh(sound.registers.pulse1.period, v); }
void WritePulse2Control(SoundState& sound, uint8_t v) { WritePulseControl(*sound.set, sound.registers.pulse2, v); }
void WritePulse2PeriodLow(SoundState& sound, uint8_t v) { WritePeriodLow(sound.registers.pulse2.period, v); }
void WritePulse2PeriodHigh(SoundState& sound, uint8_t v) { WritePeriodHigh(sound.registers.pulse2.period, v); }

void WriteTriangleLinear(SoundState& sound, uint8_t v) {
  TriangleVoice& t = sound.registers.triangle;
  t.control = v >> 7;
  t.linear_reload = v & 0x7F;
}

void WriteTrianglePeriodLow(SoundState& sound, uint8_t v) { WritePeriodLow(sound.registers.triangle.period, v); }

void WriteTrianglePeriodHigh(SoundState& sound, uint8_t v) {
  TriangleVoice& t = sound.registers.triangle;
  // The length uses the reload value held at this moment, so the linear register has to be written
  // first; a later write there does not alter remaining. With control set, the old count stays.
  // For v 0x1A the table index is 3 and the period's high bits are 2.
  if (t.control == 0) t.remaining = t.linear_reload * LengthTable[(v >> 3) & 31];
  WritePeriodHigh(t.period, v);
}

void WriteNoiseVolume(SoundState& sound, uint8_t v) {
  sound.registers.noise.volume = v & 15;
  // Unlike the pulses, noise has no restart on a volume rise, only on 0.
  if (sound.registers.noise.volume == 0) RestartNoise(sound);
}

void WriteNoisePeriod(SoundState& sound, uint8_t v) { sound.registers.noise.period_index = v & 15; }

// Each voice whose bit is clear is rewound on every write, even if already off; a set bit changes
// only the flag. A value of 0x05 enables pulse 1 and the triangle and rewinds pulse 2 and noise.
void WriteSoundEnable(SoundState& sound, uint8_t v) {
  SoundRegisterFile& r = sound.registers;
  r.noise.enabled = (v >> 3) & 1;
  if (!r.noise.enabled) RestartNoise(sound);
  r.triangle.enabled = (v >> 2) & 1;
  if (!r.triangle.enabled) RestartTriangle(sound);
  r.pulse2.enabled = (v >> 1) & 1;
  if (!r.pulse2.enabled) RestartPulse(*sound.set, r.pulse2);
  r.pulse1.enabled = v & 1;
  if (!r.pulse1.enabled) RestartPulse(*sound.set, r.pulse1);
}

// Reports the enable flags as last written, in the same bit order, so a triangle whose remaining
// count is 0 still reads as on.
uint32_t ReadSoundStatus(const SoundState& sound) {
  const SoundRegisterFile& r = sound.registers;
  return r.pulse1.enabled | (r.pulse2.enabled << 1) | (r.triangle.enabled << 2) | (r.noise.enabled << 3);
}

// False means the address is not handled here and no state was changed.
bool WriteSoundRegister(SoundState& sound, uint16_t address, uint8_t value) {
  switch (address) {
    case 0x4000: WritePulse1Control(sound, value); return true;
    case 0x4002: WritePulse1PeriodLow(sound, value); return true;
    case 0x4003: WritePulse1PeriodHigh(sound, value); return true;
    case 0x4004: WritePulse2Control(sound, value); return true;
    case 0x4006: WritePulse2PeriodLow(sound, value); return true;
    case 0x4007: WritePulse2PeriodHigh(sound, value); return true;
    case 0x4008: WriteTriangleLinear(sound, value); return true;
    case 0x400A: WriteTrianglePeriodLow(sound, value); return true;
    case 0x400B: WriteTrianglePeriodHigh(sound, value); return true;
    case 0x400C: WriteNoiseVolume(sound, value); return true;
    case 0x400E: WriteNoisePeriod(sound, value); return true;
    case 0x4015: WriteSoundEnable(sound, value); return true;
    default: return false;
  }
}

}  // namespace chiptape
