// The four sample voices. Each output frame a voice works out its step from
// its period, reads its slot at its position (nearest sample or averaged),
// scales by its volume and moves on, wrapping inside the slot's loop.
#include "sound/voices.h"

#include <cstring>

#include "sound/resampling.h"
#include "sound/slot_reading.h"
#include "sound/sound_registers.h"

namespace {

constexpr float kZeroPeriodStep = 0.001f;

// A step depends only on the period (or noise table entry) and the slot's
// frames and freq_modifier, which change far less often than once a frame;
// each voice keeps its last one with what it was computed from, and the
// divisions are done again only when one of those differs.
struct StepMemo {
  uint32_t period;
  uint32_t frames;
  uint32_t modifier_bits;
  float step;
};

StepMemo PulseMemo[2], TriangleMemo, NoiseMemo;

uint32_t BitsOf(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// frames / (period * factor * freq_modifier), the divisor rounded to single
// precision before the division and the quotient after it.
float StepFor(StepMemo& memo, const WaveSlot& slot, uint32_t period, double factor) {
  const uint32_t bits = BitsOf(slot.freq_modifier);
  if (memo.period != period || memo.frames != slot.frames || memo.modifier_bits != bits) {
    const float divisor = static_cast<float>(period * factor * slot.freq_modifier);
    memo = StepMemo{period, slot.frames, bits,
                    static_cast<float>(static_cast<double>(slot.frames) / divisor)};
  }
  return memo.step;
}

// The signed value at position, by the reading in force; an averaged read
// over no span at all is 0.
int32_t ReadAt(const WaveSlot& slot, float position, float step) {
  if (SmoothResampling != 0) return step > 0.0f ? AverageSpanIn(slot, position, step) : 0;
  return SampleValue(slot, FoldIntoLoop(slot, static_cast<uint32_t>(position)));
}

// (value / 15) * volume, truncated, keeping the low 16 bits.
int16_t Scaled(int32_t value, uint8_t volume) {
  return static_cast<int16_t>(static_cast<int32_t>(value / 15.0 * volume));
}

enum class Wrap { kOnce, kRepeated };

// The position after one output frame: step added, moved back into the loop
// (once for the pulse voices, as often as needed for the others), and back to
// the sample start once it is at or past the slot's end. Below kPositionLimit
// each subtraction of the loop length is exact, so the repeated one is done
// as a single fold of the whole-frame part.
float Advanced(const WaveSlot& slot, float position, float step, Wrap wrap) {
  float p = static_cast<float>(static_cast<double>(position) + static_cast<double>(step));
  if (p >= static_cast<double>(slot.loop_end)) {
    if (wrap == Wrap::kOnce) {
      p = static_cast<float>(static_cast<double>(p) - (slot.loop_end - slot.loop_start));
    } else {
      const uint32_t whole = static_cast<uint32_t>(p);
      const double fraction = static_cast<double>(p) - whole;
      p = static_cast<float>(FoldIntoLoop(slot, whole) + fraction);
    }
  }
  if (p >= static_cast<double>(slot.frames)) p = static_cast<float>(slot.sample_start);
  return p;
}

// The part every voice shares once it knows its slot and its step: check the
// frame can be played, read, and move on. position is where the frame is read
// (the sample start for a zero period). Returns false, changing nothing, when
// the frame cannot be played.
template <typename Voice>
bool PlayFrame(Voice& voice, const WaveSlot& slot, float position, float step, Wrap wrap,
               int32_t& value) {
  if (!IsFollowable(position, step)) return false;
  voice.step = step;
  value = ReadAt(slot, position, step);
  voice.position = Advanced(slot, position, step, wrap);
  return true;
}

int16_t PulseNext(PulseVoice& voice, StepMemo& memo) {
  if (voice.enabled == 0) return 0;
  // Anything a slot that cannot be played would do (an endless wrap, a read
  // past its sound) is avoided by not playing it.
  if (!IsSlotPlayable(voice.slot)) return 0;
  const WaveSlot& slot = WaveBank[voice.slot];
  float position = voice.position;
  float step;
  if (voice.period == 0) {
    position = static_cast<float>(slot.sample_start);
    step = kZeroPeriodStep;
  } else {
    step = StepFor(memo, slot, voice.period, 40.0);
  }
  int32_t value;
  if (!PlayFrame(voice, slot, position, step, Wrap::kOnce, value)) return 0;
  return Scaled(value, voice.volume);
}

}  // namespace

int16_t Pulse1Next() { return PulseNext(SoundRegisters.pulse1, PulseMemo[0]); }
int16_t Pulse2Next() { return PulseNext(SoundRegisters.pulse2, PulseMemo[1]); }

int16_t TriangleNext() {
  TriangleVoice& voice = SoundRegisters.triangle;
  if (voice.enabled == 0) return 0;
  // The note's length runs in output frames whatever the slot holds.
  if (voice.control != 0) {
    if (voice.linear_reload == 0) {
      RestartTriangle();
      return 0;
    }
  } else {
    if (voice.remaining == 0) {
      RestartTriangle();
      return 0;
    }
    --voice.remaining;
  }
  const int32_t slot_number = ChannelMap[Triangle];
  if (!IsSlotPlayable(slot_number)) return 0;
  const WaveSlot& slot = WaveBank[slot_number];
  float position = voice.position;
  float step;
  if (voice.period == 0) {
    position = static_cast<float>(slot.sample_start);
    step = kZeroPeriodStep;
  } else {
    step = StepFor(TriangleMemo, slot, voice.period, 40.0);
  }
  int32_t value;
  if (!PlayFrame(voice, slot, position, step, Wrap::kRepeated, value)) return 0;
  return static_cast<int16_t>(value);
}

int16_t NoiseNext() {
  NoiseVoice& voice = SoundRegisters.noise;
  if (voice.enabled == 0) return 0;
  const int32_t slot_number = ChannelMap[Noise];
  if (!IsSlotPlayable(slot_number)) return 0;
  const WaveSlot& slot = WaveBank[slot_number];
  const float step = StepFor(NoiseMemo, slot, NoisePeriodTable[voice.period_index & 15], 1.0);
  int32_t value;
  if (!PlayFrame(voice, slot, voice.position, step, Wrap::kRepeated, value)) return 0;
  return Scaled(value, voice.volume);
}

void ResetVoices() {
  PulseMemo[0] = PulseMemo[1] = TriangleMemo = NoiseMemo = StepMemo{};
}
