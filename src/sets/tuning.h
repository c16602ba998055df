// Pitch on the console and on chiptape's voices: the console's pitch for a
// period, the freq_modifier that puts a slot at that pitch (at one period
// under the default rules, at every period under the console's), and what
// the slot then sounds at every other period under either rules.
#pragma once

#include <cstdint>
#include <string>

#include "sound/sound_rules.h"

namespace chiptape {

enum class SetVoice { kPulse, kTriangle, kNoise };

// The NTSC console's CPU clock: 236.25 MHz / 11 / 12.
constexpr double kConsoleClockHz = 236250000.0 / 11.0 / 12.0;
// The period at which a set is tuned unless asked otherwise: A4 on a pulse
// voice, A3 on the triangle.
constexpr uint32_t kDefaultTuningPeriod = 253;
// The periods tunes mostly use on the pulse voices and the triangle: C7 to C2
// on a pulse voice, C6 to C1 on the triangle.
constexpr uint32_t kCommonShortestPeriod = 52;
constexpr uint32_t kCommonLongestPeriod = 1709;
// The periods a register can hold.
constexpr uint32_t kLongestPeriod = 2047;

// What a pitched slot holds, as far as pitch goes.
struct SlotShape {
  uint32_t frames;
  uint32_t sample_start;
  uint32_t loop_start;
  uint32_t loop_end;
  float freq_modifier;
  double cycle_frames;  // frames per cycle of the recorded tone
};

// The console's pitch at period (at least 1): clock / (16 (period + 1)) on a
// pulse voice, half that on the triangle.
double ConsoleHz(SetVoice voice, uint32_t period);

// The rules other than rules: what a set made for one costs under the other.
constexpr SoundRules OtherRules(SoundRules rules) {
  return rules == SoundRules::kConsole ? SoundRules::kSpec : SoundRules::kConsole;
}

// The freq_modifier that makes a pulse or triangle voice at period tune_at
// sound at the console's pitch there under rules, for a slot of frames frames
// holding cycles of cycle_frames frames. Under the console rules the voice
// steps in proportion to the console's pitch, so it is then at the console's
// pitch at every period.
double PitchedFreqModifier(SetVoice voice, uint32_t frames, double cycle_frames, uint32_t tune_at,
                           SoundRules rules = SoundRules::kSpec);

// The noise period index at which a noise slot made for rules reads one
// stored frame per output frame: 15, the fastest, under the default rules;
// under the console's 8, the one kConsoleNoiseUnitsPerCycle is reckoned from.
constexpr uint8_t NoiseTuningIndex(SoundRules rules) { return rules == SoundRules::kConsole ? 8 : 15; }

// The units (as VoiceStep takes them) the noise voice steps by at period
// index under rules: kNoisePeriodTable's entry, or the NTSC timer's period in
// CPU cycles times kConsoleNoiseUnitsPerCycle.
double NoiseUnits(SoundRules rules, uint8_t index);

// The freq_modifier with which the noise voice at NoiseTuningIndex(rules)
// reads one stored frame per output frame under rules. Both rules give
// frames / kNoisePeriodUnit (the console's is reckoned to).
double NoiseFreqModifier(uint32_t frames, SoundRules rules = SoundRules::kSpec);

// What a pulse or triangle voice sounds at on this slot at period under
// rules, once it goes round the loop: its positions walked as the voice steps
// them (single-precision sums, wrapped into the loop), over whole rounds of
// the loop.
double VoiceHz(SetVoice voice, const SlotShape& slot, uint32_t period, SoundRules rules = SoundRules::kSpec);

// 1200 log2(hz / reference_hz).
double Cents(double hz, double reference_hz);

// The equal-tempered note nearest hz (A4 = 440 Hz), such as "A4" or "C#2".
std::string NoteName(double hz);

// The MIDI note number nearest hz (69 is A4).
int NearestMidiNote(double hz);

}  // namespace chiptape
