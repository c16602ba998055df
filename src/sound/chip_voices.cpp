// Setting the expansion voices from their chips' views, and their frames.
#include "sound/chip_voices.h"

#include <algorithm>
#include <cmath>

#include "sound/chip_mix.h"
#include "sound/console_voices.h"
#include "sound/output_ring.h"
#include "sound/sound_registers.h"
#include "sound/voices.h"

namespace chiptape {

namespace {

// What a voice's view asks for: the map entry of its timbre, or nothing to
// play (a level the 5B holds, which is no note).
struct Plan {
  // False means nothing is to be played from a slot. The entry beside it is then a filler, so the
  // callers test this before they look the entry up.
  bool plays;
  ChannelMapEntry entry;
};

Plan PlanOf(const ChipVoiceRow& row, const ChipVoice& view) {
  switch (row.kind) {
    case ChipVoiceKind::kVrc6Pulse:  // timbre: the duty in sixteenths, 1-8
      // The clamp comes before the subtraction because timbre is unsigned: a 0 would otherwise
      // wrap round. Timbres 0 and 1 both give kVrc6Pulse0, and 8 or more gives the entry seven
      // after it.
      return {true, EntryAfter(ChannelMapEntry::kVrc6Pulse0, std::clamp(view.timbre, 1u, 8u) - 1)};
    case ChipVoiceKind::kVrc6Saw: return {true, ChannelMapEntry::kVrc6Saw};
    case ChipVoiceKind::kVrc7Fm: return {true, EntryAfter(ChannelMapEntry::kVrc7Patch0, view.timbre & 15)};
    case ChipVoiceKind::kFdsWave: return {true, ChannelMapEntry::kFds};
    case ChipVoiceKind::kMmc5Pulse: {  // timbre: 2, 4, 8 or 12 sixteenths
      // A timbre between two duties takes the next one up, so 3 gives entry 1, and anything above
      // 8 gives entry 3.
      const uint32_t duty = view.timbre <= 2 ? 0 : view.timbre <= 4 ? 1 : view.timbre <= 8 ? 2 : 3;
      return {true, EntryAfter(ChannelMapEntry::kMmc5Pulse0, duty)};
    }
    // The PCM has no slot: NextPcmValue works out its values and ChipVoiceFrames copies them.
    case ChipVoiceKind::kMmc5Pcm: return {false, ChannelMapEntry::kSquare0};
    case ChipVoiceKind::kN163Wave: return {true, ChannelMapEntry::kN163};
    case ChipVoiceKind::kSunsoftTone:
      switch (static_cast<SunsoftSound>(view.timbre)) {
        case SunsoftSound::kTone:
        case SunsoftSound::kToneAndNoise: return {true, ChannelMapEntry::kSunsoftTone};
        case SunsoftSound::kNoise: return {true, ChannelMapEntry::kNoise};
        // The envelope as the wave: a ramp is a saw, a triangle the triangle.
        case SunsoftSound::kEnvelopeSaw: return {true, ChannelMapEntry::kVrc6Saw};
        case SunsoftSound::kEnvelopeTriangle: return {true, ChannelMapEntry::kTriangle};
        case SunsoftSound::kHeldLevel: return {false, ChannelMapEntry::kSquare0};
      }
  }
  return {false, ChannelMapEntry::kSquare0};
}

// The own wave a wavetable voice reads: N163 channel n's, or the FDS's.
int OwnWaveOf(const ChipVoiceRow& row) { return row.chip == ExpansionChip::kFds ? kFdsOwnWave : row.index; }

// The wave as the chip's RAM holds it now, as samples with no offset.
void ReadOwnWave(const ExpansionChips& chips, const ChipVoiceRow& row, uint32_t timbre, OwnWave& wave) {
  // Kept so that TakeChipVoice can tell from a differing timbre that the copy is out of date.
  wave.timbre = timbre;
  if (row.chip == ExpansionChip::kFds) {
    wave.length = FdsChip::kWaveSteps;
    for (int i = 0; i < FdsChip::kWaveSteps; ++i)
      wave.samples[i] = static_cast<int16_t>(std::lround(FdsSampleLevel(chips.fds.wave[i]) * 32767.0));
    return;
  }
  const N163Wave source = chips.n163.Wave(row.index);
  // A wave longer than the buffer is cut to its first kOwnWaveSamples samples.
  wave.length = std::min<uint32_t>(source.length, kOwnWaveSamples);
  for (uint32_t i = 0; i < wave.length; ++i)
    wave.samples[i] = static_cast<int16_t>(std::lround(N163SampleLevel(source.samples[i]) * 32767.0));
}

double PitchOf(const ExpansionChips& chips, const ChipVoiceRow& row, const ChipVoice& view) {
  // The VRC7's F is its fundamental only when one multiplier is 1.
  if (row.kind == ChipVoiceKind::kVrc7Fm) return view.hz * Vrc7FundamentalRatio(chips.vrc7.Patch(row.index));
  return view.hz;
}

ChipVoice ViewOf(const ExpansionChips& chips, const ChipVoiceRow& row, ConsoleRegion region) {
  switch (row.chip) {
    case ExpansionChip::kVrc6: return chips.vrc6.Voice(row.index, region);
    case ExpansionChip::kVrc7: return chips.vrc7.Voice(row.index, region);
    case ExpansionChip::kFds: return chips.fds.Voice(row.index, region);
    case ExpansionChip::kMmc5: return chips.mmc5.Voice(row.index, region);
    case ExpansionChip::kN163: return chips.n163.Voice(row.index, region);
    case ExpansionChip::kSunsoft5b: return chips.sunsoft.Voice(row.index, region);
  }
  return ChipVoice{};
}

}  // namespace

// An expansion entry the set doesn't give is tuned as the entry it falls back to, followed step by
// step until a console entry or a given one. An entry that is its own fallback ends the search as
// a pulse.
SlotTuning TuningOfEntry(const ChannelMap& map, ChannelMapEntry entry) {
  if (!IsConsoleEntry(entry) && !map.given[EntryIndex(entry)]) {
    const ChannelMapEntry fallback = kMapEntryRows[EntryIndex(entry)].fallback;
    return fallback == entry ? SlotTuning::kPulse : TuningOfEntry(map, fallback);
  }
  switch (entry) {
    case ChannelMapEntry::kTriangle: return SlotTuning::kTriangle;
    case ChannelMapEntry::kNoise:
    case ChannelMapEntry::kNoiseRandom: return SlotTuning::kNoise;
    default:
      // A slot shared with the triangle has its freq_modifier reckoned for 32 clock ticks per
      // period unit. Read with a pulse's 16, it would sound an octave off.
      return !IsConsoleEntry(entry) && map[entry] == map[ChannelMapEntry::kTriangle] ? SlotTuning::kTriangle
                                                                                    : SlotTuning::kPulse;
  }
}

// Turns the pitch formula round: c / (16 hz) is a pulse's period plus one. With a clock of 1789773
// Hz, 440 Hz gives about 254.2 on a pulse and 127.1 on the triangle, each then times
// kFramesPerPeriod. For noise, c / hz is the timer's period in CPU cycles. hz must be above 0.
double UnitsForHz(SlotTuning tuning, double hz, ConsoleRegion region) {
  const double c = CpuHz(region);
  switch (tuning) {
    case SlotTuning::kPulse: return c / (16.0 * hz) * kFramesPerPeriod;
    case SlotTuning::kTriangle: return c / (32.0 * hz) * kFramesPerPeriod;
    case SlotTuning::kNoise: return c / hz * kConsoleNoiseUnitsPerCycle;
  }
  return 0.0;
}

ChipVoice ReadChipVoice(const SoundState& sound, int n) {
  return ViewOf(sound.chips, kChipVoices[n], sound.console.Region());
}

bool ChipVoiceMoving(const SoundState& sound, int n) {
  return sound.chips.VoiceMoving(kChipVoices[n].chip, kChipVoices[n].index);
}

// Voices of chips that are not present keep their zeroed views, so the index n stays the same as
// in kChipVoices.
ChipVoiceInputs ReadChipVoices(const SoundState& sound) {
  ChipVoiceInputs inputs{};
  const ExpansionChips& chips = sound.chips;
  if (chips.named == 0) return inputs;
  const ConsoleRegion region = sound.console.Region();
  for (int n = 0; n < kChipVoiceCount; ++n) {
    const ChipVoiceRow& row = kChipVoices[n];
    if (chips.Has(row.chip)) inputs.voices[n] = ViewOf(chips, row, region);
  }
  return inputs;
}

// Brings voice n in line with its view and returns true when a new note has begun. The PCM voice
// never reports one.
bool TakeChipVoice(SoundState& sound, int n, const ChipVoice& view) {
  const ExpansionChips& chips = sound.chips;
  const InstrumentSet& set = *sound.set;
  ChipVoices& c = sound.chip_voices;
  const ChipVoiceRow& row = kChipVoices[n];
  ChipSlotVoice& voice = c.voices[n];
  if (n == kPcmVoice) {
    voice.enabled = 1;  // its value is set frame by frame (NextPcmValue)
    return false;
  }
  const Plan plan = PlanOf(row, view);
  const double hz = PitchOf(chips, row, view);
  voice.slot = plan.plays ? SlotOfEntry(set.map, plan.entry) : kUnmapped;
  voice.amplitude = static_cast<float>(view.amplitude);
  voice.enabled = plan.plays && view.sounding && !view.unplayable && hz > 0.0 && voice.slot != kUnmapped ? 1 : 0;
  // Any change in the count is a new note, not just a rise. The count is stored even when the
  // voice can't play, so that note won't start later by itself.
  const bool restart = view.note_ons != voice.note_ons;
  voice.note_ons = view.note_ons;
  if (voice.slot == kOwnWave) {
    voice.wave = static_cast<uint32_t>(OwnWaveOf(row));
    // The chip's wave is copied only at a new note, at first use (length 0) or when the timbre
    // changes; otherwise the voice goes on with the copy it has.
    OwnWave& wave = c.waves[voice.wave];
    // A rewrite of the wave is a change of timbre: the voice goes on in it.
    if (restart || wave.length == 0 || wave.timbre != view.timbre) ReadOwnWave(chips, row, view.timbre, wave);
    // Wave samples per output frame: a 32-sample wave at 440 Hz steps by 440 x 32 / 44100, about
    // 0.32.
    voice.wave_step = hz * wave.length / kOutputRate;
    if (restart) voice.wave_position = 0.0;
    // The new wave may be shorter than the old: position 40 becomes 8 in a wave of 32.
    // ChipVoiceFrames reads its first sample without a check, so the position must already lie
    // inside.
    if (wave.length > 0 && voice.wave_position >= wave.length) voice.wave_position = std::fmod(voice.wave_position, wave.length);
    if (wave.length == 0) voice.enabled = 0;
  } else if (voice.slot >= 0) {
    // A pitch of 0 would divide by zero in UnitsForHz; such a voice has already been disabled
    // above.
    voice.units = hz > 0.0 ? UnitsForHz(TuningOfEntry(set.map, plan.entry), hz, sound.console.Region()) : 0.0;
    if (restart) voice.position = SampleStartOf(set, voice.slot);
  }
  return restart;
}

// The loudness comes from the amplitude argument, not from voice.amplitude, and the PCM ignores
// it. Where this function itself returns false, out is left unwritten.
bool ChipVoiceFrames(SoundState& sound, int n, int16_t* out, uint32_t count, float amplitude) {
  ChipVoices& c = sound.chip_voices;
  ChipSlotVoice& voice = c.voices[n];
  if (voice.enabled == 0) return false;
  if (n == kPcmVoice) {
    if (c.pcm_value == 0) return false;
    // One value fills the whole run, so while the level is moving the run must be a single frame,
    // with NextPcmValue called before each.
    std::fill(out, out + count, c.pcm_value);
    return true;
  }
  if (amplitude <= 0.0f) return false;
  if (voice.slot != kOwnWave) return ChipSlotFrames(sound, voice, amplitude, out, count);
  const OwnWave& wave = c.waves[voice.wave];
  const double length = wave.length;
  double at = voice.wave_position;
  for (uint32_t i = 0; i < count; ++i) {
    out[i] = static_cast<int16_t>(wave.samples[static_cast<uint32_t>(at)] * amplitude);
    at += voice.wave_step;
    // fmod rather than one subtraction, since a high pitch can step over more than a whole wave at
    // once.
    if (at >= length) at = std::fmod(at, length);
  }
  voice.wave_position = at;
  return true;
}

// Call once per output frame, as the share is reckoned for one. The value is the level's distance
// from a reference that follows it, so a level that holds still fades to 0.
int16_t NextPcmValue(SoundState& sound) {
  ChipVoices& c = sound.chip_voices;
  if (!sound.chips.Has(ExpansionChip::kMmc5)) return c.pcm_value = 0;
  const double level = sound.chips.mmc5.pcm_level;
  // The DPCM voice's one pole: the reference moves towards the level by
  // this share a frame.
  static const double kShare = 1.0 - std::exp(-2.0 * M_PI * kDpcmHighPassHz / kOutputRate);
  // Taken before the reference moves, so a jump is heard whole in its first frame: from a settled
  // 0 to level 10 gives 1280.
  const long value = std::lround((level - c.pcm_reference) * kPcmValuePerLevel);
  c.pcm_reference += (level - c.pcm_reference) * kShare;
  // Without this the reference would only creep towards the level, and the exact comparison in
  // PcmSettled could stay false long after the value had rounded to 0.
  if (value == 0) c.pcm_reference = level;
  return c.pcm_value = static_cast<int16_t>(std::clamp(value, -32767L, 32767L));
}

// A value of 0 is not enough: the level may have changed since the last frame, and the difference
// is still to be heard.
bool PcmSettled(const SoundState& sound) {
  return !sound.chips.Has(ExpansionChip::kMmc5) ||
         (sound.chip_voices.pcm_reference == sound.chips.mmc5.pcm_level && sound.chip_voices.pcm_value == 0);
}

// The slot TakeChipVoice would choose for this view, found without changing the voice. Whether the
// view is sounding plays no part.
int32_t ChipVoiceSlot(const SoundState& sound, int n, const ChipVoice& view) {
  const Plan plan = PlanOf(kChipVoices[n], view);
  return plan.plays ? SlotOfEntry(sound.set->map, plan.entry) : kUnmapped;
}

void SettleChipsWithoutVoices(SoundState& sound, uint64_t now) {
  if (sound.chips.named == 0) return;
  // The chips must reach now first, so that the reference below is set to the present level. A
  // stale one would be heard as a jump when the voices are next played.
  sound.chips.AdvanceTo(now);
  ChipVoices& c = sound.chip_voices;
  c.pcm_reference = sound.chips.mmc5.pcm_level;
  c.pcm_value = 0;
}

// Judged from the chips' present views, not from what TakeChipVoice last stored, so a note not yet
// taken still counts as sound.
bool ChipVoicesSilent(const SoundState& sound) {
  if (sound.chips.named == 0) return true;
  const ChipVoiceInputs inputs = ReadChipVoices(sound);
  const InstrumentSet& set = *sound.set;
  for (int n = 0; n < kChipVoiceCount; ++n) {
    const ChipVoiceRow& row = kChipVoices[n];
    if (!sound.chips.Has(row.chip)) continue;
    if (n == kPcmVoice) {
      // A steady PCM level is silent whatever its height; only one the reference hasn't caught up
      // with is heard.
      if (!PcmSettled(sound)) return false;
      continue;
    }
    const ChipVoice& view = inputs.voices[n];
    const Plan plan = PlanOf(row, view);
    if (!plan.plays || !view.sounding || view.unplayable || view.amplitude <= 0.0) continue;
    const int32_t slot = SlotOfEntry(set.map, plan.entry);
    if (slot == kOwnWave || IsSlotPlayable(set, slot)) return false;
  }
  return true;
}

}  // namespace chiptape
