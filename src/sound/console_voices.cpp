// Setting the voices from the console's unit, frame by frame.
#include "sound/console_voices.h"

#include <algorithm>
#include <cmath>

#include "sound/output_ring.h"
#include "sound/sound_registers.h"

namespace chiptape {

namespace {

bool SamePulse(const PulseView& a, const PulseView& b) {
  return a.sounding == b.sounding && a.loudness == b.loudness && a.period == b.period && a.duty == b.duty &&
         a.note_ons == b.note_ons;
}

void TakePulse(const InstrumentSet& set, const PulseView& view, PulseVoice& voice, uint32_t& taken,
               bool& note_on) {
  voice.enabled = view.sounding ? 1 : 0;
  voice.volume = view.loudness;
  voice.period = VoicePeriod(SoundRules::kConsole, view.period);
  // A duty change is a change of timbre: the new slot goes on from where the
  // voice is.
  voice.duty = view.duty;
  voice.slot = set.map[SquareEntry(view.duty)];
  if (view.note_ons != taken) {
    taken = view.note_ons;
    RestartPulse(set, voice);
    note_on = true;
  }
}

}  // namespace

uint32_t ChangedConsoleVoices(const ConsoleVoiceInputs& a, const ConsoleVoiceInputs& b) {
  const bool triangle = a.triangle.sounding == b.triangle.sounding && a.triangle.period == b.triangle.period &&
                        a.triangle.note_ons == b.triangle.note_ons;
  const bool noise = a.noise.sounding == b.noise.sounding && a.noise.loudness == b.noise.loudness &&
                     a.noise.short_mode == b.noise.short_mode && a.noise.period_cycles == b.noise.period_cycles &&
                     a.noise.note_ons == b.noise.note_ons;
  return (SamePulse(a.pulse1, b.pulse1) ? 0 : VoiceBit(Voice::kPulse1)) |
         (SamePulse(a.pulse2, b.pulse2) ? 0 : VoiceBit(Voice::kPulse2)) | (triangle ? 0 : VoiceBit(Voice::kTriangle)) |
         (noise ? 0 : VoiceBit(Voice::kNoise));
}

bool ConsoleVoiceInputs::operator==(const ConsoleVoiceInputs& o) const { return ChangedConsoleVoices(*this, o) == 0; }

ConsoleVoiceInputs ReadConsoleVoices(const SoundState& sound) {
  const ConsoleSound& unit = sound.console;
  return ConsoleVoiceInputs{unit.Pulse1Now(), unit.Pulse2Now(), unit.TriangleNow(), unit.NoiseNow()};
}

bool TakeConsoleVoices(SoundState& sound, const ConsoleVoiceInputs& inputs) {
  const InstrumentSet& set = *sound.set;
  SoundRegisterFile& r = sound.registers;
  ConsoleVoices& c = sound.console_voices;
  bool note_on = false;
  TakePulse(set, inputs.pulse1, r.pulse1, c.note_ons[0], note_on);
  TakePulse(set, inputs.pulse2, r.pulse2, c.note_ons[1], note_on);

  // The triangle sounds while its counters let it, with no volume of its own
  // (held by the default rules' "control" with a reload above 0), and fades
  // once they stop it.
  TriangleVoice& t = r.triangle;
  const bool was_sounding = t.enabled != 0 && c.triangle_release == 0;
  if (inputs.triangle.sounding) {
    c.triangle_release = 0;
  } else if (was_sounding) {
    c.triangle_release = kTriangleReleaseFrames;
  }
  // The fade's last and quietest frame is left silent, so that a fade that
  // has run out is not taken for a triangle still sounding, which would
  // start it again.
  t.enabled = inputs.triangle.sounding || c.triangle_release > 1 ? 1 : 0;
  t.control = 1;
  t.linear_reload = 1;
  t.period = VoicePeriod(SoundRules::kConsole, inputs.triangle.period);
  if (inputs.triangle.note_ons != c.note_ons[2]) {
    c.note_ons[2] = inputs.triangle.note_ons;
    RestartTriangle(sound);
    note_on = true;
  }

  NoiseVoice& n = r.noise;
  n.enabled = inputs.noise.sounding ? 1 : 0;
  n.volume = inputs.noise.loudness;
  n.period_index = inputs.noise.period_index;
  n.console_period = inputs.noise.period_cycles;
  n.short_mode = inputs.noise.short_mode ? 1 : 0;
  if (inputs.noise.note_ons != c.note_ons[3]) {
    c.note_ons[3] = inputs.noise.note_ons;
    RestartNoise(sound);
    note_on = true;
  }
  return note_on;
}

double TriangleReleaseGain(uint32_t release_left) {
  return static_cast<double>(release_left) / static_cast<double>(kTriangleReleaseFrames);
}

void SettleDpcmWithoutVoices(SoundState& sound) {
  ConsoleVoices& c = sound.console_voices;
  const Dmc& unit = sound.console.dmc;
  const bool active = unit.Playing() || c.dpcm_direct_writes > 0;
  c.dpcm_direct_writes = 0;
  c.dpcm_idle_frames = active ? 0 : kDpcmIdleFrames;
  if (!active) c.dpcm_reference = unit.level;
}

int16_t NextDpcmValue(SoundState& sound) {
  ConsoleVoices& c = sound.console_voices;
  ConsoleSound& console = sound.console;
  const Dmc& unit = console.dmc;
  const bool playing = unit.Playing();
  // The frame starts at console_time; the unit may lag behind it while its
  // DMC is still.
  const uint64_t frame_start = sound.console_time;
  // A still DMC whose reference has reached its level gives 0 (and stays so)
  // without working anything out.
  if (!playing && c.dpcm_direct_writes == 0 && c.dpcm_reference == unit.level) {
    console.MarkDmcLevelAt(frame_start);
    if (c.dpcm_idle_frames < kDpcmIdleFrames) ++c.dpcm_idle_frames;
    return 0;
  }
  const double level = console.DmcLevelMeanTo(frame_start);
  console.MarkDmcLevelAt(frame_start);
  const bool active = playing || c.dpcm_direct_writes > 0;
  if (c.dpcm_direct_writes > 0 && !playing && c.dpcm_idle_frames >= kDpcmIdleFrames) {
    c.dpcm_reference = level;
  }
  c.dpcm_idle_frames = active ? 0 : c.dpcm_idle_frames + 1;
  c.dpcm_direct_writes = 0;
  // One pole: the reference moves towards the level by this share a frame.
  static const double kShare = 1.0 - std::exp(-2.0 * M_PI * kDpcmHighPassHz / kOutputRate);
  const double value = (level - c.dpcm_reference) * kDpcmValuePerLevel;
  c.dpcm_reference += (level - c.dpcm_reference) * kShare;
  const long rounded = std::lround(value);
  // Once nothing is left to hear of the offset, the reference is the level.
  if (rounded == 0 && !active) c.dpcm_reference = level;
  return static_cast<int16_t>(std::clamp(rounded, -32767L, 32767L));
}

}  // namespace chiptape
