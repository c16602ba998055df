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

// What a voice's frames depend on besides its position, and what follows
// from it: whether the slot can be played and the step through it. These
// change far less often than once a frame, so each voice keeps them with the
// inputs they came from and works them out again when an input differs.
struct VoiceMemo {
  bool valid;
  int32_t slot_number;
  uint32_t period;
  uint32_t frames;
  uint32_t loop_start;
  uint32_t loop_end;
  uint32_t modifier_bits;
  bool playable;
  SpanDivisor divisor;  // divisor.step is the voice's step
};

VoiceMemo PulseMemo[2], TriangleMemo, NoiseMemo;

uint32_t BitsOf(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

enum class PeriodRule { kZeroRestarts, kNoZero };

// The memo for this slot and period, brought up to date; null when the slot
// cannot be played. factor is 40 for pulse and triangle and 1 for noise.
const VoiceMemo* Prepare(VoiceMemo& memo, int32_t slot_number, uint32_t period, double factor,
                         PeriodRule rule) {
  if (slot_number < 0 || slot_number >= kWaveSlots) return nullptr;
  const WaveSlot& slot = WaveBank[slot_number];
  const uint32_t bits = BitsOf(slot.freq_modifier);
  if (!memo.valid || memo.slot_number != slot_number || memo.period != period ||
      memo.frames != slot.frames || memo.loop_start != slot.loop_start ||
      memo.loop_end != slot.loop_end || memo.modifier_bits != bits) {
    memo.valid = true;
    memo.slot_number = slot_number;
    memo.period = period;
    memo.frames = slot.frames;
    memo.loop_start = slot.loop_start;
    memo.loop_end = slot.loop_end;
    memo.modifier_bits = bits;
    memo.playable = IsSlotPlayable(slot_number);
    float step = 0.0f;
    if (memo.playable) {
      if (rule == PeriodRule::kZeroRestarts && period == 0) {
        step = kZeroPeriodStep;
      } else {
        // The divisor is rounded to single precision before the division.
        const float divisor = static_cast<float>(period * factor * slot.freq_modifier);
        step = static_cast<float>(static_cast<double>(slot.frames) / divisor);
      }
    }
    memo.divisor = MakeSpanDivisor(step);
  }
  return memo.playable ? &memo : nullptr;
}

// (value / 15) * volume in double precision, truncated, is the whole-number
// quotient value * volume / 15 for every value a voice can produce and every
// volume but 15; at 15 the rounding of value / 15 makes a few products fall
// just short of value. Those values are marked here, by magnitude (the
// rounding is the same for both signs).
struct FullVolumeShortfall {
  uint64_t bits[32768 / 64 + 1];
};

constexpr FullVolumeShortfall MakeFullVolumeShortfall() {
  FullVolumeShortfall table{};
  for (int32_t v = 0; v <= 32768; ++v)
    if (static_cast<int32_t>(v / 15.0 * 15) != v) table.bits[v >> 6] |= uint64_t{1} << (v & 63);
  return table;
}

constexpr FullVolumeShortfall kFullVolumeShortfall = MakeFullVolumeShortfall();

// (value / 15) * volume, truncated toward zero, keeping the low 16 bits;
// value is within -32768..32768.
int16_t Scaled(int32_t value, uint8_t volume) {
  // Register writes keep volume within 0-15; a record set by hand may not.
  if (volume > 15) return static_cast<int16_t>(static_cast<int32_t>(value / 15.0 * volume));
  if (volume == 15) {
    // Without branches: the samples' signs are as good as random.
    const int32_t sign = value >> 31;  // 0 or -1
    const uint32_t magnitude = static_cast<uint32_t>((value ^ sign) - sign);
    const int32_t short_by =
        static_cast<int32_t>((kFullVolumeShortfall.bits[magnitude >> 6] >> (magnitude & 63)) & 1);
    return static_cast<int16_t>(value - ((short_by ^ sign) - sign));
  }
  return static_cast<int16_t>(value * volume / 15);
}

// The fields of a slot a voice's frames use, as single-precision values
// where they are compared with positions (all exact: a slot holds at most
// 32768 frames).
struct SlotView {
  const WaveSlot& slot;
  float loop_end;
  float loop_length;
  float frames;
  float sample_start;
};

SlotView ViewOf(const WaveSlot& slot) {
  return SlotView{slot, static_cast<float>(slot.loop_end),
                  static_cast<float>(slot.loop_end - slot.loop_start),
                  static_cast<float>(slot.frames), static_cast<float>(slot.sample_start)};
}

enum class Wrap { kOnce, kRepeated };
enum class Reading { kNearest, kAveraged };

// The position after one output frame, from the advanced position p: moved
// back into the loop (once for the pulse voices, as often as needed for the
// others) and back to the sample start once it is at or past the slot's end.
// Below kPositionLimit each subtraction of the loop length is exact, so the
// repeated one is done as a single fold of the whole-frame part.
template <Wrap kWrap>
float Wrapped(const SlotView& view, float p) {
  if (p >= view.loop_end) {
    if constexpr (kWrap == Wrap::kOnce) {
      p -= view.loop_length;
    } else {
      const uint32_t whole = static_cast<uint32_t>(p);
      p = static_cast<float>(FoldIntoLoop(view.slot, whole)) + (p - static_cast<float>(whole));
    }
  }
  return p >= view.frames ? view.sample_start : p;
}

// The value a voice reads at position (by nearest sample or averaged; an
// averaged read over no span at all is 0), scaled by volume when it has one.
template <Reading kReading, bool kHasVolume>
int16_t ValueAt(const SlotView& view, float position, const SpanDivisor& divisor,
                uint8_t volume) {
  int32_t value;
  if constexpr (kReading == Reading::kAveraged) {
    value = divisor.step > 0.0f ? AverageSpanIn(view.slot, position, divisor) : 0;
  } else {
    value = SampleValue(view.slot, FoldIntoLoop(view.slot, static_cast<uint32_t>(position)));
  }
  if constexpr (kHasVolume) return Scaled(value, volume);
  return static_cast<int16_t>(value);
}

// count frames of a voice whose slot can be played, into out. Nothing a
// voice reads but its position changes between its frames, so all else is
// looked up once. A frame that would take the voice out of the range it is
// followed in outputs 0 and changes nothing; as nothing changes, neither can
// any frame after it.
template <Wrap kWrap, Reading kReading, bool kHasVolume, typename Voice>
void PlayFrames(Voice& voice, const WaveSlot& slot, const SpanDivisor& divisor, bool zero_period,
                uint8_t volume, int16_t* out, uint32_t count) {
  const SlotView view = ViewOf(slot);
  const float step = divisor.step;
  float position = voice.position;
  uint32_t i = 0;
  for (; i < count; ++i) {
    // A zero period keeps returning the voice to its sample start.
    const float at = zero_period ? view.sample_start : position;
    if (!IsFollowable(at, step)) break;
    out[i] = ValueAt<kReading, kHasVolume>(view, at, divisor, volume);
    // A float sum rounds exactly as the double sum rounded to float would.
    position = Wrapped<kWrap>(view, at + step);
  }
  if (i > 0) {
    voice.position = position;
    voice.step = step;
  }
  for (; i < count; ++i) out[i] = 0;
}

template <Wrap kWrap, bool kHasVolume, typename Voice>
void PlayFramesByReading(Voice& voice, const WaveSlot& slot, const SpanDivisor& divisor,
                         bool zero_period, uint8_t volume, int16_t* out, uint32_t count) {
  if (SmoothResampling != 0)
    PlayFrames<kWrap, Reading::kAveraged, kHasVolume>(voice, slot, divisor, zero_period, volume,
                                                       out, count);
  else
    PlayFrames<kWrap, Reading::kNearest, kHasVolume>(voice, slot, divisor, zero_period, volume,
                                                      out, count);
}

void Silence(int16_t* out, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) out[i] = 0;
}

void PulseFrames(PulseVoice& voice, VoiceMemo& memo, int16_t* out, uint32_t count) {
  if (voice.enabled == 0) return Silence(out, count);
  // Anything a slot that cannot be played would do (an endless wrap, a read
  // past its sound) is avoided by not playing it.
  const VoiceMemo* m = Prepare(memo, voice.slot, voice.period, 40.0, PeriodRule::kZeroRestarts);
  if (m == nullptr) return Silence(out, count);
  PlayFramesByReading<Wrap::kOnce, true>(voice, WaveBank[voice.slot], m->divisor,
                                         voice.period == 0, voice.volume, out, count);
}

}  // namespace

void Pulse1Frames(int16_t* out, uint32_t count) {
  PulseFrames(SoundRegisters.pulse1, PulseMemo[0], out, count);
}

void Pulse2Frames(int16_t* out, uint32_t count) {
  PulseFrames(SoundRegisters.pulse2, PulseMemo[1], out, count);
}

void TriangleFrames(int16_t* out, uint32_t count) {
  TriangleVoice& voice = SoundRegisters.triangle;
  if (voice.enabled == 0) return Silence(out, count);
  // The note lasts a number of output frames whatever the slot holds.
  uint32_t sounding = count;
  if (voice.control != 0) {
    if (voice.linear_reload == 0) sounding = 0;
  } else {
    if (voice.remaining < sounding) sounding = voice.remaining;
    voice.remaining -= sounding;
  }
  const int32_t slot_number = ChannelMap[Triangle];
  const VoiceMemo* m =
      Prepare(TriangleMemo, slot_number, voice.period, 40.0, PeriodRule::kZeroRestarts);
  if (m == nullptr)
    Silence(out, sounding);
  else
    PlayFramesByReading<Wrap::kRepeated, false>(voice, WaveBank[slot_number], m->divisor,
                                                voice.period == 0, 0, out, sounding);
  if (sounding < count) {
    // Every silent frame returns the voice to its sample start.
    RestartTriangle();
    Silence(out + sounding, count - sounding);
  }
}

void NoiseFrames(int16_t* out, uint32_t count) {
  NoiseVoice& voice = SoundRegisters.noise;
  if (voice.enabled == 0) return Silence(out, count);
  const int32_t slot_number = ChannelMap[Noise];
  const VoiceMemo* m = Prepare(NoiseMemo, slot_number, NoisePeriodTable[voice.period_index & 15],
                               1.0, PeriodRule::kNoZero);
  if (m == nullptr) return Silence(out, count);
  PlayFramesByReading<Wrap::kRepeated, true>(voice, WaveBank[slot_number], m->divisor, false,
                                             voice.volume, out, count);
}

int16_t Pulse1Next() {
  int16_t value;
  Pulse1Frames(&value, 1);
  return value;
}

int16_t Pulse2Next() {
  int16_t value;
  Pulse2Frames(&value, 1);
  return value;
}

int16_t TriangleNext() {
  int16_t value;
  TriangleFrames(&value, 1);
  return value;
}

int16_t NoiseNext() {
  int16_t value;
  NoiseFrames(&value, 1);
  return value;
}

void ResetVoices() { PulseMemo[0] = PulseMemo[1] = TriangleMemo = NoiseMemo = VoiceMemo{}; }
