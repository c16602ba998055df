// The voices' notes from the default rules' register state.
#include "length/heard_notes.h"

#include <cmath>

#include "length/machine_view.h"

namespace chiptape {

namespace {

// The NES pulse period (plus one) of A 440: the CPU's clock over 16 x 440.
constexpr double kA440PeriodUnits = 1789773.0 / (16.0 * 440.0);
// Octaves added so that the lowest period (2047) still has a positive pitch.
constexpr double kPitchOctavesUp = 4.0;
constexpr uint16_t kNoisePitchBase = 8192;
constexpr uint16_t kNoisePitchStep = 256;

}  // namespace

uint8_t LevelOfVolume(uint8_t volume) { return static_cast<uint8_t>((volume + 3) / 4); }

uint16_t PitchOfPeriod(uint32_t period) {
  const double octaves = std::log2(kA440PeriodUnits / (static_cast<double>(period & 0x7FF) + 1.0)) + kPitchOctavesUp;
  return static_cast<uint16_t>(std::lround(octaves * 12.0 * kPitchStepsPerSemitone));
}

uint16_t PitchOfNoiseIndex(uint8_t index) {
  return static_cast<uint16_t>(kNoisePitchBase + (index & 15) * kNoisePitchStep);
}

// Adding a voice (docs/architecture.md) gives it its note here.
static_assert(kVoiceCount == 4, "HeardNotesOf needs the new voice's note");

HeardNotes HeardNotesOf(const SoundState& sound) {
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
        note = VoiceNote{silent ? uint8_t{0} : LevelOfVolume(p.volume), static_cast<int8_t>(p.slot),
                         PitchOfPeriod(p.period)};
        break;
      }
      case Voice::kTriangle:
        note = VoiceNote{static_cast<uint8_t>(silent ? 0 : 4), static_cast<int8_t>(set.map[ChannelMapEntry::kTriangle]),
                         PitchOfPeriod(r.triangle.period)};
        break;
      case Voice::kNoise:
        note = VoiceNote{silent ? uint8_t{0} : LevelOfVolume(r.noise.volume),
                         static_cast<int8_t>(set.map[ChannelMapEntry::kNoise]), PitchOfNoiseIndex(r.noise.period_index)};
        break;
    }
  }
  return notes;
}

}  // namespace chiptape
