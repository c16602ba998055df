// The voices' notes from the default rules' register state.
#include "length/heard_notes.h"

#include <algorithm>
#include <cmath>

#include "length/machine_view.h"
#include "sound/chip_voices.h"
#include "sound/sound_registers.h"

namespace chiptape {

namespace {

// The NES pulse period (plus one) of A 440: the CPU's clock over 16 x 440.
constexpr double kA440PeriodUnits = 1789773.0 / (16.0 * 440.0);
// Octaves added so that the lowest period (2047) still has a positive pitch.
constexpr double kPitchOctavesUp = 4.0;
constexpr uint16_t kNoisePitchBase = 8192;
constexpr uint16_t kNoisePitchStep = 256;
// Octaves added so that a chip's lowest frequency still has a positive pitch.
constexpr double kHzOctavesUp = 10.0;

}  // namespace

uint8_t LevelOfVolume(uint8_t volume) { return static_cast<uint8_t>((volume + 3) / 4); }

uint16_t PitchOfPeriod(uint32_t period) {
  const double octaves = std::log2(kA440PeriodUnits / (static_cast<double>(period & 0x7FF) + 1.0)) + kPitchOctavesUp;
  return static_cast<uint16_t>(std::lround(octaves * 12.0 * kPitchStepsPerSemitone));
}

uint16_t PitchOfNoiseIndex(uint8_t index) {
  return static_cast<uint16_t>(kNoisePitchBase + (index & 15) * kNoisePitchStep);
}

uint16_t HeardPitchOfHz(double hz) {
  if (!(hz > 0.0)) return 0;
  const double octaves = std::log2(hz / 440.0) + kHzOctavesUp;
  return static_cast<uint16_t>(std::lround(std::clamp(octaves, 0.0, 20.0) * 12.0 * kPitchStepsPerSemitone));
}

// Adding a console voice (docs/architecture.md) gives it its note in both
// forms below; the expansion voices' come from their chips' views.
static_assert(kConsoleVoiceCount == 5, "HeardNotesOf needs the new voice's note");

namespace {

int8_t SlotNumber(int32_t slot) { return static_cast<int8_t>(slot); }

// Under the console rules, from the unit's views: what the envelopes, the
// counters and the sweeps leave sounding.
HeardNotes ConsoleNotes(const SoundState& sound) {
  const ConsoleSound& unit = sound.console;
  const InstrumentSet& set = *sound.set;
  HeardNotes notes{};
  auto level = [&](bool sounding, uint8_t loudness, int32_t slot) {
    return sounding && IsSlotPlayable(set, slot) ? LevelOfVolume(loudness) : uint8_t{0};
  };
  auto pulse = [&](const PulseView& p) {
    const int32_t slot = set.map[SquareEntry(p.duty)];
    return VoiceNote{level(p.sounding, p.loudness, slot), SlotNumber(slot), PitchOfPeriod(p.period)};
  };
  notes[static_cast<int>(Voice::kPulse1)] = pulse(unit.Pulse1Now());
  notes[static_cast<int>(Voice::kPulse2)] = pulse(unit.Pulse2Now());
  const TriangleView t = unit.TriangleNow();
  const int32_t triangle_slot = set.map[ChannelMapEntry::kTriangle];
  notes[static_cast<int>(Voice::kTriangle)] =
      VoiceNote{level(t.sounding, 15, triangle_slot), SlotNumber(triangle_slot), PitchOfPeriod(t.period)};
  const NoiseView n = unit.NoiseNow();
  notes[static_cast<int>(Voice::kNoise)] =
      VoiceNote{level(n.sounding, n.loudness, NoiseSlot(sound)), SlotNumber(NoiseSlot(sound)),
                static_cast<uint16_t>(PitchOfNoiseIndex(n.period_index) + (n.short_mode ? kNoisePitchStep / 2 : 0))};
  const DmcView d = unit.DmcNow();
  notes[static_cast<int>(Voice::kDpcm)] =
      VoiceNote{static_cast<uint8_t>(d.playing ? 4 : 0), -1, static_cast<uint16_t>(d.last_start.address)};
  // The chips' voices: loudness in four buckets of their amplitude, the
  // timbre (duty, instrument) in place of the slot; the wavetable chips'
  // timbre counts rewrites of their waves, which only grows, so it is left
  // out.
  if (sound.chips.named == 0) return notes;
  const ChipVoiceInputs chips = ReadChipVoices(sound);
  for (int v = 0; v < kChipVoiceCount; ++v) {
    const ChipVoice& view = chips.voices[v];
    if (!sound.chips.Has(kChipVoices[v].chip) || !view.sounding || view.unplayable) continue;
    const auto level = static_cast<uint8_t>(std::clamp(std::ceil(view.amplitude * 4.0), 0.0, 4.0));
    const ExpansionChip chip = kChipVoices[v].chip;
    const bool own_wave = chip == ExpansionChip::kFds || chip == ExpansionChip::kN163;
    notes[kConsoleVoiceCount + v] =
        VoiceNote{level, static_cast<int8_t>(own_wave ? -1 : view.timbre & 0x7F), HeardPitchOfHz(view.hz)};
  }
  return notes;
}

}  // namespace

HeardNotes HeardNotesOf(const SoundState& sound) {
  if (sound.rules == SoundRules::kConsole) return ConsoleNotes(sound);
  const SoundRegisterFile& r = sound.registers;
  const InstrumentSet& set = *sound.set;
  HeardNotes notes{};
  for (const VoiceRow& row : kShownVoices) {
    const Voice voice = static_cast<Voice>(row.index);
    VoiceNote& note = notes[row.index];
    const bool silent = VoiceSilent(sound, voice);
    switch (voice) {
      case Voice::kPulse1:
      case Voice::kPulse2: {
        const PulseVoice& p = voice == Voice::kPulse1 ? r.pulse1 : r.pulse2;
        note = VoiceNote{silent ? uint8_t{0} : LevelOfVolume(p.volume), SlotNumber(p.slot), PitchOfPeriod(p.period)};
        break;
      }
      case Voice::kTriangle:
        note = VoiceNote{static_cast<uint8_t>(silent ? 0 : 4), SlotNumber(set.map[ChannelMapEntry::kTriangle]),
                         PitchOfPeriod(r.triangle.period)};
        break;
      case Voice::kNoise:
        note = VoiceNote{silent ? uint8_t{0} : LevelOfVolume(r.noise.volume), SlotNumber(NoiseSlot(sound)),
                         PitchOfNoiseIndex(r.noise.period_index)};
        break;
      case Voice::kDpcm:
        break;  // silent under the default rules
    }
  }
  return notes;
}

}  // namespace chiptape
