// The sample voices. Each output frame a voice works out its step from its
// period, reads its slot at its position (nearest sample or averaged),
// scales by its volume and moves on, wrapping inside the slot's loop. The
// VoiceFrames runs equal as many VoiceNext calls
// (SoundRenderTest.RunsAndSingleFramesMatchTheReference); a voice not heard
// in a run only moves on (SoundVoicesTest.VoicesNotHeardStillMoveOn).
#include "sound/voices.h"

#include <algorithm>
#include <cstring>

#include "sound/resampling.h"
#include "sound/run_reads.h"
#include "sound/sound_registers.h"
#include "sound/span_sums.h"
#include "sound/voice_positions.h"
#include "sound/chip_voices.h"
#include "sound/console_voices.h"

namespace chiptape {

namespace {

using namespace voice_positions;

constexpr float kZeroPeriodStep = 0.001f;

uint32_t BitsOf(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

enum class PeriodRule { kZeroRestarts, kNoZero };

// The memo for this slot and period, brought up to date; null when the slot
// cannot be played. factor is kFramesPerPeriod for pulse and triangle and 1
// for noise.
const VoiceMemo* Prepare(const InstrumentSet& set, VoiceMemo& memo, int32_t slot_number, uint32_t period,
                         double factor, PeriodRule rule) {
  if (slot_number < 0 || slot_number >= kWaveSlots) return nullptr;
  const WaveSlot& slot = set.slots[slot_number];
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
    memo.playable = IsSlotPlayable(set, slot_number);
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

enum class Reading { kNearest, kAveraged };

// A voice's run of frames is worked out in passes: the positions one after
// another (each sum needs the one before it), then the reads, then the
// scaling. The reads and the scaling of different frames do not depend on
// each other, which leaves them free to overlap or be vectorized.
constexpr uint32_t kPass = 512;

// The value a voice reads at each position (by nearest sample or averaged;
// an averaged read over no span at all is 0). frames: how many output frames
// the reads stand for, for the tally.
template <Reading kReading>
void Reads(const SoundState& sound, int32_t slot_number, const SpanDivisor& divisor, const float* at,
           int32_t* values, uint32_t count, uint32_t frames) {
  const WaveSlot& slot = sound.set->slots[slot_number];
  if constexpr (kReading == Reading::kAveraged) {
    if (!(divisor.step > 0.0f)) {
      for (uint32_t i = 0; i < count; ++i) values[i] = 0;
      return;
    }
    const uint32_t alone =
        AveragedValues(sound.vector_path, slot, SumsOf(*sound.set, slot_number), divisor, at, values, count);
    if (sound.tally != nullptr) {
      sound.tally->frames += frames;
      sound.tally->alone += alone;
    }
  } else {
    NearestValues(sound.vector_path, slot, at, values, count);
  }
}

// Whether every position of at[0, count) reads what at[0] reads: all lie in
// one stored frame and, for the averaged read, each span ends inside it,
// where its mean depends on that frame's value and the step alone (ShapeOf's
// first case: the whole step as the frame's weight, none for the next).
template <Reading kReading>
bool InOneFrame(const float* at, uint32_t count, float step) {
  const uint32_t frame = static_cast<uint32_t>(at[0]);
  // Runs that move on at all leave the frame by their end: one test each.
  if (static_cast<uint32_t>(at[count - 1]) != frame) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (static_cast<uint32_t>(at[i]) != frame) return false;
    if (kReading == Reading::kAveraged &&
        static_cast<uint32_t>(static_cast<double>(at[i]) + static_cast<double>(step)) != frame)
      return false;
  }
  return true;
}

// The value of a frame read at value, scaled by volume (the triangle, with
// kHasVolume false, takes it as it is).
template <bool kHasVolume>
int16_t Scaled(const SoundState& sound, int32_t value, uint8_t volume) {
  int16_t out;
  if constexpr (kHasVolume)
    ScaleValues(sound.vector_path, &value, volume, &out, 1);
  else
    NarrowValues(sound.vector_path, &value, &out, 1);
  return out;
}

// count frames of a voice whose slot can be played and that can be heard,
// into out. Nothing a voice reads but its position changes between its
// frames, so all else is looked up once. A frame that would take the voice
// out of the range it is followed in outputs 0 and changes nothing; as
// nothing changes, neither can any frame after it.
// The triangle (kHasVolume false) takes its values as they are.
// A still voice (StillAt), whose every frame reads one place at one step,
// reads and scales one value for the whole run, and a pass whose positions
// read one value (InOneFrame) one for the pass: the same frames as a read
// for each (SoundVoicesTest.StillVoicesGiveTheFramesOfTheWalkOnEveryPath).
template <Wrap kWrap, Reading kReading, bool kHasVolume, typename VoiceRecord>
void PlayFrames(const SoundState& sound, VoiceRecord& voice, int32_t slot_number, const SpanDivisor& divisor,
                bool zero_period, uint8_t volume, int16_t* out, uint32_t count) {
  const SlotView view = ViewOf(sound.set->slots[slot_number]);
  float position = voice.position;
  float here;
  if (count > 0 && StillAt<kWrap>(view, divisor.step, zero_period, position, here)) {
    int32_t value;
    Reads<kReading>(sound, slot_number, divisor, &here, &value, 1, count);
    std::fill(out, out + count, Scaled<kHasVolume>(sound, value, volume));
    voice.position = StillAfter<kWrap>(view, divisor.step, here);
    voice.step = divisor.step;
    return;
  }
  float at[kPass];
  int32_t values[kPass];
  uint32_t done = 0;
  while (done < count) {
    const uint32_t want = std::min(count - done, kPass);
    const uint32_t played = Positions<kWrap>(sound.vector_path, view, divisor.step, zero_period, position, at, want);
    if (played > 1 && InOneFrame<kReading>(at, played, divisor.step)) {
      int32_t value;
      Reads<kReading>(sound, slot_number, divisor, at, &value, 1, played);
      std::fill(out + done, out + done + played, Scaled<kHasVolume>(sound, value, volume));
      done += played;
      if (played < want) break;
      continue;
    }
    Reads<kReading>(sound, slot_number, divisor, at, values, played, played);
    if constexpr (kHasVolume)
      ScaleValues(sound.vector_path, values, volume, out + done, played);
    else
      NarrowValues(sound.vector_path, values, out + done, played);
    done += played;
    if (played < want) break;
  }
  if (done > 0) {
    voice.position = position;
    voice.step = divisor.step;
  }
  for (uint32_t i = done; i < count; ++i) out[i] = 0;
}

// The same frames of a voice that cannot be heard (volume 0, where every
// value scales to 0): only where it goes, nothing read.
template <Wrap kWrap, typename VoiceRecord>
void AdvanceFrames(const SoundState& sound, VoiceRecord& voice, int32_t slot_number, const SpanDivisor& divisor,
                   bool zero_period, uint32_t count) {
  const SlotView view = ViewOf(sound.set->slots[slot_number]);
  float position = voice.position;
  const uint32_t done = Positions<kWrap>(sound.vector_path, view, divisor.step, zero_period, position, nullptr, count);
  if (done > 0) {
    voice.position = position;
    voice.step = divisor.step;
  }
}

// Plays count frames, or only moves the voice on at volume 0; returns whether
// it was heard.
template <Wrap kWrap, bool kHasVolume, typename VoiceRecord>
bool SlotFrames(const SoundState& sound, VoiceRecord& voice, int32_t slot_number, const SpanDivisor& divisor,
                bool zero_period, uint8_t volume, int16_t* out, uint32_t count) {
  if (kHasVolume && volume == 0) {
    AdvanceFrames<kWrap>(sound, voice, slot_number, divisor, zero_period, count);
    return false;
  }
  if (sound.smoothing != 0)
    PlayFrames<kWrap, Reading::kAveraged, kHasVolume>(sound, voice, slot_number, divisor, zero_period, volume,
                                                      out, count);
  else
    PlayFrames<kWrap, Reading::kNearest, kHasVolume>(sound, voice, slot_number, divisor, zero_period, volume,
                                                     out, count);
  return true;
}

bool PulseFrames(SoundState& sound, PulseVoice& voice, VoiceMemo& memo, int16_t* out, uint32_t count) {
  if (voice.enabled == 0) return false;
  // Anything a slot that cannot be played would do (an endless wrap, a read
  // past its sound) is avoided by not playing it.
  const VoiceMemo* m =
      Prepare(*sound.set, memo, voice.slot, voice.period, kFramesPerPeriod, PeriodRule::kZeroRestarts);
  if (m == nullptr) return false;
  return SlotFrames<Wrap::kOnce, true>(sound, voice, voice.slot, m->divisor, voice.period == 0, voice.volume,
                                       out, count);
}

bool TriangleFrames(SoundState& sound, int16_t* out, uint32_t count) {
  TriangleVoice& voice = sound.registers.triangle;
  if (voice.enabled == 0) return false;
  const uint32_t sounding = CountTriangleFrames(voice, count);
  const int32_t slot_number = sound.set->map[ChannelMapEntry::kTriangle];
  const VoiceMemo* m = Prepare(*sound.set, sound.memos.triangle, slot_number, voice.period, kFramesPerPeriod,
                               PeriodRule::kZeroRestarts);
  const bool heard = m != nullptr && sounding > 0;
  if (heard)
    SlotFrames<Wrap::kRepeated, false>(sound, voice, slot_number, m->divisor, voice.period == 0, 0, out,
                                       sounding);
  if (sounding < count) {
    // Every silent frame returns the voice to its sample start.
    RestartTriangle(sound);
    if (heard)
      for (uint32_t i = sounding; i < count; ++i) out[i] = 0;
  }
  return heard;
}

bool NoiseFrames(SoundState& sound, int16_t* out, uint32_t count) {
  NoiseVoice& voice = sound.registers.noise;
  if (voice.enabled == 0) return false;
  const int32_t slot_number = NoiseSlot(sound);
  // Under the console rules the pitch follows the timer's period in cycles.
  const bool console = sound.rules == SoundRules::kConsole;
  const VoiceMemo* m = Prepare(*sound.set, sound.memos.noise, slot_number,
                               console ? voice.console_period : kNoisePeriodTable[voice.period_index & 15],
                               console ? kConsoleNoiseUnitsPerCycle : 1.0, PeriodRule::kNoZero);
  if (m == nullptr) return false;
  return SlotFrames<Wrap::kRepeated, true>(sound, voice, slot_number, m->divisor, false, voice.volume, out,
                                           count);
}

}  // namespace

uint32_t CountTriangleFrames(TriangleVoice& voice, uint32_t count) {
  // The note lasts a number of output frames whatever the slot holds.
  if (voice.control != 0) return voice.linear_reload == 0 ? 0 : count;
  const uint32_t sounding = voice.remaining < count ? voice.remaining : count;
  voice.remaining -= sounding;
  return sounding;
}

float VoiceStep(uint32_t frames, double units, float freq_modifier) {
  const float divisor = static_cast<float>(units * freq_modifier);
  return static_cast<float>(static_cast<double>(frames) / divisor);
}

// Under the console rules the DPCM voice holds the value its frame was given.
static bool DpcmFrames(SoundState& sound, int16_t* out, uint32_t count) {
  const DpcmVoice& voice = sound.registers.dpcm;
  if (voice.enabled == 0) return false;
  std::fill(out, out + count, voice.value);
  return true;
}

bool ChipSlotFrames(const SoundState& sound, ChipSlotVoice& voice, float amplitude, int16_t* out, uint32_t count) {
  const InstrumentSet& set = *sound.set;
  if (!IsSlotPlayable(set, voice.slot) || !(voice.units > 0.0)) return false;
  const WaveSlot& slot = set.slots[voice.slot];
  const SpanDivisor divisor = MakeSpanDivisor(VoiceStep(slot.frames, voice.units, slot.freq_modifier));
  if (sound.smoothing != 0)
    PlayFrames<Wrap::kRepeated, Reading::kAveraged, false>(sound, voice, voice.slot, divisor, false, 0, out, count);
  else
    PlayFrames<Wrap::kRepeated, Reading::kNearest, false>(sound, voice, voice.slot, divisor, false, 0, out, count);
  if (amplitude != 1.0f)
    for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>(out[i] * amplitude);
  return true;
}

// Adding a console voice (docs/architecture.md) gives it a case in both
// switches below; the expansion voices are the chip table's.
static_assert(kConsoleVoiceCount == 5, "VoiceFrames and SlotOfVoice need the new voice's case");

bool VoiceFrames(SoundState& sound, Voice voice, int16_t* out, uint32_t count) {
  const auto index = static_cast<uint8_t>(voice);
  if (index >= kConsoleVoiceCount) {
    const int n = index - kConsoleVoiceCount;
    return ChipVoiceFrames(sound, n, out, count, sound.chip_voices.voices[n].amplitude);
  }
  switch (voice) {
    case Voice::kPulse1: return PulseFrames(sound, sound.registers.pulse1, sound.memos.pulse1, out, count);
    case Voice::kPulse2: return PulseFrames(sound, sound.registers.pulse2, sound.memos.pulse2, out, count);
    case Voice::kTriangle: return TriangleFrames(sound, out, count);
    case Voice::kNoise: return NoiseFrames(sound, out, count);
    case Voice::kDpcm: return DpcmFrames(sound, out, count);
  }
  return false;
}

int32_t SlotOfVoice(const SoundState& sound, Voice voice) {
  const auto index = static_cast<uint8_t>(voice);
  if (index >= kConsoleVoiceCount) {
    return sound.chip_voices.voices[index - kConsoleVoiceCount].slot;
  }
  switch (voice) {
    case Voice::kPulse1: return sound.registers.pulse1.slot;
    case Voice::kPulse2: return sound.registers.pulse2.slot;
    case Voice::kTriangle: return sound.set->map[ChannelMapEntry::kTriangle];
    case Voice::kNoise: return NoiseSlot(sound);
    case Voice::kDpcm: return -1;
  }
  return -1;
}

int16_t VoiceNext(SoundState& sound, Voice voice) {
  int16_t value;
  return VoiceFrames(sound, voice, &value, 1) ? value : 0;
}

}  // namespace chiptape
