// Pitch on the console and on chiptape's voices: the console's pitch for a
// period, the freq_modifier that puts a slot at that pitch at one period, and
// what the slot then sounds at every other period.
#pragma once

#include <cstdint>
#include <string>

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

// The freq_modifier that makes a pulse or triangle voice at period tune_at
// sound at the console's pitch there, for a slot of frames frames holding
// cycles of cycle_frames frames.
double PitchedFreqModifier(SetVoice voice, uint32_t frames, double cycle_frames,
                           uint32_t tune_at);

// The freq_modifier with which noise period 15 reads one stored frame per
// output frame (frames / kNoisePeriodUnit).
double NoiseFreqModifier(uint32_t frames);

// What a pulse or triangle voice sounds at on this slot at period, once it
// goes round the loop: its positions walked as the voice steps them
// (single-precision sums, wrapped into the loop), over whole rounds of the loop.
double VoiceHz(SetVoice voice, const SlotShape& slot, uint32_t period);

// 1200 log2(hz / reference_hz).
double Cents(double hz, double reference_hz);

// The equal-tempered note nearest hz (A4 = 440 Hz), such as "A4" or "C#2".
std::string NoteName(double hz);

// The MIDI note number nearest hz (69 is A4).
int NearestMidiNote(double hz);

}  // namespace chiptape
