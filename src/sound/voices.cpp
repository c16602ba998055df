// The four sample voices. Each output frame a voice works out its step from
// its period, reads its slot at its position (nearest sample or averaged),
// scales by its volume and moves on, wrapping inside the slot's loop.
#include "sound/voices.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sound/resampling.h"
#include "sound/slot_reading.h"
#include "sound/sound_registers.h"
#include "sound/span_runs.h"
#include "sound/voice_positions.h"

namespace {

using namespace voice_positions;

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
// cannot be played. factor is kFramesPerPeriod for pulse and triangle and 1
// for noise.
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
        step = VoiceStep(slot.frames, period * factor, slot.freq_modifier);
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

enum class Reading { kNearest, kAveraged };

// A voice's run of frames is worked out in passes: the positions one after
// another (each sum needs the one before it), then the reads, then the
// scaling. The reads and the scaling of different frames do not depend on
// each other, which leaves them free to overlap or be vectorized.
constexpr uint32_t kPass = 256;

// The value a voice reads at each position (by nearest sample or averaged;
// an averaged read over no span at all is 0).
template <Reading kReading>
void Reads(const SlotView& view, const SpanDivisor& divisor, const float* at, int32_t* values,
           uint32_t count) {
  const WaveSlot& slot = view.slot;
  if constexpr (kReading == Reading::kAveraged) {
    if (!(divisor.step > 0.0f)) {
      for (uint32_t i = 0; i < count; ++i) values[i] = 0;
      return;
    }
    AverageSpans(slot, divisor, at, values, count);
  } else {
    for (uint32_t i = 0; i < count; ++i)
      values[i] = SampleValue(slot, FoldIntoLoop(slot, static_cast<uint32_t>(at[i])));
  }
}

// The values scaled by volume, or taken as they are when the voice has none.
// With SSE2 the double-precision quotient and product themselves are taken
// four values at a time (at the hardware's pace of division that beats the
// table of Scaled), keeping the low 16 bits of each result as Scaled does.
template <bool kHasVolume>
void Scale(const int32_t* values, uint8_t volume, int16_t* out, uint32_t count) {
  if constexpr (kHasVolume) {
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128d fifteen = _mm_set1_pd(15.0);
    const __m128d v = _mm_set1_pd(static_cast<double>(volume));
    for (; i + 4 <= count; i += 4) {
      const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i));
      const __m128d low = _mm_cvtepi32_pd(in);
      const __m128d high = _mm_cvtepi32_pd(_mm_shuffle_epi32(in, _MM_SHUFFLE(3, 2, 3, 2)));
      const __m128i a = _mm_cvttpd_epi32(_mm_mul_pd(_mm_div_pd(low, fifteen), v));
      const __m128i b = _mm_cvttpd_epi32(_mm_mul_pd(_mm_div_pd(high, fifteen), v));
      // Sign-extending the low halves first keeps the packing from saturating.
      const __m128i r = _mm_srai_epi32(_mm_slli_epi32(_mm_unpacklo_epi64(a, b), 16), 16);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(r, r));
    }
#endif
    for (; i < count; ++i) out[i] = Scaled(values[i], volume);
  } else {
    for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>(values[i]);
  }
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
  float position = voice.position;
  float at[kPass];
  int32_t values[kPass];
  uint32_t done = 0;
  while (done < count) {
    const uint32_t want = std::min(count - done, kPass);
    const uint32_t played = Positions<kWrap>(view, divisor.step, zero_period, position, at, want);
    Reads<kReading>(view, divisor, at, values, played);
    Scale<kHasVolume>(values, volume, out + done, played);
    done += played;
    if (played < want) break;
  }
  if (done > 0) {
    voice.position = position;
    voice.step = divisor.step;
  }
  for (uint32_t i = done; i < count; ++i) out[i] = 0;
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
  const VoiceMemo* m =
      Prepare(memo, voice.slot, voice.period, kFramesPerPeriod, PeriodRule::kZeroRestarts);
  if (m == nullptr) return Silence(out, count);
  PlayFramesByReading<Wrap::kOnce, true>(voice, WaveBank[voice.slot], m->divisor,
                                         voice.period == 0, voice.volume, out, count);
}

}  // namespace

float VoiceStep(uint32_t frames, double units, float freq_modifier) {
  const float divisor = static_cast<float>(units * freq_modifier);
  return static_cast<float>(static_cast<double>(frames) / divisor);
}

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
      Prepare(TriangleMemo, slot_number, voice.period, kFramesPerPeriod, PeriodRule::kZeroRestarts);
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
