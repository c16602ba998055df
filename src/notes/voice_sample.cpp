// Reading the voices for the notes: the default rules' register records, or
// the console unit's views, turned into pitch, loudness and drums.
#include "notes/voice_sample.h"

#include <algorithm>
#include <cmath>

#include "console/console_sound.h"
#include "console/console_units.h"
#include "sound/chip_voices.h"
#include "sound/sound_registers.h"

namespace chiptape {

namespace {

// CPU cycles per step of the console's waves: a pulse's eight steps take
// 16 x (t + 1) cycles a cycle of its wave, the triangle's 32 steps twice that.
constexpr double kPulseCyclesPerPeriod = 16.0;
constexpr double kTriangleCyclesPerPeriod = 32.0;
constexpr uint8_t kFullLoudness = 15;
constexpr int kShortModeDrum = 51;
// By period index / 4.
constexpr int kNoiseDrums[4] = {42, 38, 45, 36};

// Both rule sets build their pulses here. Pitch and loudness are filled in even for a silent
// voice, so sounding has to be looked at first.
VoiceSample Pulse(ConsoleRegion region, bool on, uint8_t loudness, uint32_t t, int32_t slot, uint32_t onsets) {
  VoiceSample s;
  s.sounding = on && loudness > 0 && t >= kPulseLowestPeriod;
  s.loudness = loudness;
  s.pitch = PulsePitch(region, t);
  s.slot = slot;
  s.onsets = onsets;
  return s;
}

// There is no loudness to test, so only the on state and the period decide whether it sounds.
VoiceSample Triangle(ConsoleRegion region, bool on, uint32_t t, int32_t slot, uint32_t onsets) {
  VoiceSample s;
  s.sounding = on && t >= kTriangleLowestPeriod;
  s.loudness = kFullLoudness;
  s.pitch = TrianglePitch(region, t);
  s.slot = slot;
  s.onsets = onsets;
  return s;
}

// Pitch and slot keep their defaults, 0 and -1, because a drum is told by its drum number alone.
VoiceSample Noise(bool on, uint8_t loudness, uint8_t period_index, bool short_mode, uint32_t onsets) {
  VoiceSample s;
  s.sounding = on && loudness > 0;
  s.loudness = loudness;
  s.drum = NoiseDrum(period_index, short_mode);
  s.onsets = onsets;
  return s;
}

}  // namespace

// hz must be above 0, since the logarithm has no finite value there. 880 Hz gives 81.
double PitchOfHz(double hz) { return 69.0 + 12.0 * std::log2(hz / 440.0); }

// With a 1789773 Hz clock, t = 253 gives 4064 cycles a wave, about 440.4 Hz, so a pitch near
// 69.02. The + 1 keeps t = 0 from dividing by zero.
double PulsePitch(ConsoleRegion region, uint32_t t) {
  return PitchOfHz(ConstantsOf(region).cpu_hz / (kPulseCyclesPerPeriod * (t + 1.0)));
}

// An octave below a pulse at the same t; t = 126 gives the same 4064 cycles as a pulse at 253.
double TrianglePitch(ConsoleRegion region, uint32_t t) {
  return PitchOfHz(ConstantsOf(region).cpu_hz / (kTriangleCyclesPerPeriod * (t + 1.0)));
}

int NoiseDrum(uint8_t period_index, bool short_mode) {
  // The mask keeps the table index within 0-3: period index 6 gives entry 1, the snare.
  return short_mode ? kShortModeDrum : kNoiseDrums[(period_index & 15) / 4];
}

// A sample's place in samples_seen picks its drum, so the list must be kept from call to call and
// not reordered, or a sample would change drum mid-song.
int DpcmDrum(const DmcSampleStart& sample, std::vector<DmcSampleStart>& samples_seen) {
  size_t i = 0;
  while (i < samples_seen.size() && !(samples_seen[i] == sample)) ++i;
  // A new sample is appended at index i, so the lookup below serves new and known samples alike.
  if (i == samples_seen.size()) samples_seen.push_back(sample);
  return kDpcmDrums[i % std::size(kDpcmDrums)];
}

void SampleVoices(const SoundState& sound, ConsoleRegion region, const uint32_t (&restarts)[kVoiceCount],
                  std::vector<DmcSampleStart>& samples_seen, VoiceSample (&out)[kVoiceCount]) {
  // Clears the last call's values first, as the paths below return early and leave some voices
  // unwritten.
  for (VoiceSample& s : out) s = VoiceSample{};
  const ChannelMap& map = sound.set->map;
  const int32_t triangle_slot = map[ChannelMapEntry::kTriangle];
  auto at = [&out](Voice v) -> VoiceSample& { return out[static_cast<uint8_t>(v)]; };
  auto restarted = [&restarts](Voice v) { return restarts[static_cast<uint8_t>(v)]; };
  if (sound.rules == SoundRules::kConsole) {
    const ConsoleSound& unit = sound.console;
    const PulseView p1 = unit.Pulse1Now(), p2 = unit.Pulse2Now();
    const TriangleView t = unit.TriangleNow();
    const NoiseView n = unit.NoiseNow();
    const DmcView d = unit.DmcNow();
    // The slot follows the duty of the moment, so it can change while a note is held.
    at(Voice::kPulse1) = Pulse(region, p1.sounding, p1.loudness, p1.period, map[SquareEntry(p1.duty)], p1.note_ons);
    at(Voice::kPulse2) = Pulse(region, p2.sounding, p2.loudness, p2.period, map[SquareEntry(p2.duty)], p2.note_ons);
    at(Voice::kTriangle) = Triangle(region, t.sounding, t.period, triangle_slot, t.note_ons);
    at(Voice::kNoise) = Noise(n.sounding, n.loudness, n.period_index, n.short_mode, n.note_ons);
    VoiceSample& dpcm = at(Voice::kDpcm);
    dpcm.sounding = d.playing;
    dpcm.loudness = kFullLoudness;
    dpcm.onsets = d.starts;
    // Looked up only while playing, so an idle channel adds no sample to the list and shifts no
    // later sample's drum.
    if (d.playing) dpcm.drum = DpcmDrum(d.last_start, samples_seen);
    // The chips' voices, melodic all, at the pitch of their chip's natural
    // wave; the MMC5's PCM is a level stream and makes no notes.
    if (sound.chips.named == 0) return;
    for (int c = 0; c < kChipVoiceCount; ++c) {
      // Skipped voices keep the silent default, and their places in out stay reserved, so indexes
      // do not depend on which chips are named.
      if (c == kPcmVoice || !sound.chips.Has(kChipVoices[c].chip)) continue;
      const ChipVoice view = ReadChipVoice(sound, c);
      VoiceSample& s = out[kConsoleVoiceCount + c];
      s.sounding = view.sounding && !view.unplayable && view.hz > 0.0 && view.amplitude > 0.0;
      // The floor of 1 keeps a faint voice audible: amplitude 0.02 would round to 0. A silent
      // voice gets 1 too, so loudness alone does not show that it sounds.
      s.loudness = static_cast<uint8_t>(std::clamp<long>(std::lround(view.amplitude * kFullLoudness), 1, kFullLoudness));
      // Guards the logarithm against a frequency of 0.
      s.pitch = view.hz > 0.0 ? PitchOfHz(view.hz) : 0.0;
      const int32_t slot = ChipVoiceSlot(sound, c, view);
      s.slot = slot >= 0 ? slot : -1;
      s.onsets = view.note_ons;
    }
    return;
  }
  // Here the registers give the state, and restarts supplies the onset counts.
  const SoundRegisterFile& r = sound.registers;
  at(Voice::kPulse1) = Pulse(region, r.pulse1.enabled != 0, r.pulse1.volume, r.pulse1.period, r.pulse1.slot,
                             restarted(Voice::kPulse1));
  at(Voice::kPulse2) = Pulse(region, r.pulse2.enabled != 0, r.pulse2.volume, r.pulse2.period, r.pulse2.slot,
                             restarted(Voice::kPulse2));
  const TriangleVoice& tri = r.triangle;
  // With control set, a nonzero reload value keeps the triangle going; otherwise it sounds only
  // until remaining reaches 0.
  const bool counted_in = tri.control != 0 ? tri.linear_reload != 0 : tri.remaining > 0;
  at(Voice::kTriangle) =
      Triangle(region, tri.enabled != 0 && counted_in, tri.period, triangle_slot, restarted(Voice::kTriangle));
  // Short mode is passed as false, so under these rules the period index alone picks the drum.
  at(Voice::kNoise) = Noise(r.noise.enabled != 0, r.noise.volume, r.noise.period_index, false,
                            restarted(Voice::kNoise));
}

}  // namespace chiptape
