// Console pitch, freq_modifier and the pitch a voice really steps at.
#include "sets/tuning.h"

#include <cmath>
#include <memory>

#include "console/console_region.h"
#include "instruments/wave_bank.h"
#include "sound/console_voices.h"
#include "sound/output_ring.h"
#include "sound/sound_registers.h"
#include "sound/voice_positions.h"
#include "sound/voices.h"

namespace chiptape {

namespace {

// A pulse voice's tone takes 16 clock ticks per period unit, the triangle's 32.
double TicksPerPeriodUnit(SetVoice voice) { return voice == SetVoice::kTriangle ? 32.0 : 16.0; }

// How far the voice moves through the slot in count output frames from
// position on, counting each trip round the loop as its length; the voice's
// position is left in position.
template <Wrap kWrap>
double Walk(const voice_positions::SlotView& view, float step, float& position, uint64_t count) {
  double moved = 0;
  for (uint64_t i = 0; i < count; ++i) {
    const float before = position;
    position = voice_positions::Wrapped<kWrap>(view, before + step);
    moved += position >= before ? position - before : position - before + view.loop_length;
  }
  return moved;
}

}  // namespace

double ConsoleHz(SetVoice voice, uint32_t period) {
  return kConsoleClockHz / (TicksPerPeriodUnit(voice) * (period + 1.0));
}

double PitchedFreqModifier(SetVoice voice, uint32_t frames, double cycle_frames, uint32_t tune_at,
                           SoundRules rules) {
  // The slot's cycles pass in VoicePeriod x kFramesPerPeriod x freq_modifier
  // output frames; they should take frames / cycle_frames console cycles.
  const double cycles = frames / cycle_frames;
  const double seconds_per_round = cycles / ConsoleHz(voice, tune_at);
  return seconds_per_round * kOutputRate / (VoicePeriod(rules, tune_at) * kFramesPerPeriod);
}

double NoiseUnits(SoundRules rules, uint8_t index) {
  if (rules == SoundRules::kConsole) return kNtscConstants.noise_periods[index & 15] * kConsoleNoiseUnitsPerCycle;
  return kNoisePeriodTable[index & 15];
}

double NoiseFreqModifier(uint32_t frames, SoundRules rules) {
  return static_cast<double>(frames) / NoiseUnits(rules, NoiseTuningIndex(rules));
}

double VoiceHz(SetVoice voice, const SlotShape& shape, uint32_t period, SoundRules rules) {
  auto slot = std::make_unique<WaveSlot>();
  slot->frames = shape.frames;
  slot->sample_start = shape.sample_start;
  slot->loop_start = shape.loop_start;
  slot->loop_end = shape.loop_end;
  slot->freq_modifier = shape.freq_modifier;
  const voice_positions::SlotView view = voice_positions::ViewOf(*slot);
  const float step =
      VoiceStep(shape.frames, VoicePeriod(rules, period) * kFramesPerPeriod, shape.freq_modifier);
  if (!(step > 0.0f) || shape.loop_start >= shape.loop_end) return 0.0;
  // Into the loop first, then whole rounds of it: the pitch held notes settle at.
  const uint32_t loop_length = shape.loop_end - shape.loop_start;
  const uint64_t to_loop = static_cast<uint64_t>(shape.loop_end / step) + 1;
  const uint64_t rounds = static_cast<uint64_t>(std::ceil(2.0 * loop_length / step)) + 1;
  float position = static_cast<float>(shape.sample_start);
  double moved = 0;
  if (voice == SetVoice::kPulse) {
    Walk<Wrap::kOnce>(view, step, position, to_loop);
    moved = Walk<Wrap::kOnce>(view, step, position, rounds);
  } else {
    Walk<Wrap::kRepeated>(view, step, position, to_loop);
    moved = Walk<Wrap::kRepeated>(view, step, position, rounds);
  }
  const double frames_per_output_frame = moved / static_cast<double>(rounds);
  return frames_per_output_frame * kOutputRate / shape.cycle_frames;
}

double Cents(double hz, double reference_hz) { return 1200.0 * std::log2(hz / reference_hz); }

int NearestMidiNote(double hz) { return static_cast<int>(std::lround(69 + 12 * std::log2(hz / 440.0))); }

std::string NoteName(double hz) {
  static const char* const kNames[12] = {"C", "C#", "D", "D#", "E", "F",
                                         "F#", "G", "G#", "A", "A#", "B"};
  const int note = NearestMidiNote(hz);
  const int octave = note / 12 - 1;
  return std::string(kNames[((note % 12) + 12) % 12]) + std::to_string(octave);
}

}  // namespace chiptape
