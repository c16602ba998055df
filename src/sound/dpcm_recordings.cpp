// The DPCM voice's recordings. The voice counts output frames since its
// start and reads the recording at that count times its step, so that a long
// recording keeps its pitch to the end (a running single-precision position
// would lose it past a few hundred thousand frames).
#include "sound/dpcm_recordings.h"

#include <algorithm>
#include <cmath>

#include "sound/console_voices.h"
#include "sound/output_ring.h"
#include "sound/resampling.h"

namespace chiptape {

namespace {

void LogStarts(DpcmSampleLog& log, const DmcSampleStart& start, int16_t bank, uint32_t count) {
  auto use = std::find_if(log.uses.begin(), log.uses.end(), [&](const DpcmSampleUse& u) {
    return u.address == start.address && u.length == start.length && u.bank == bank;
  });
  if (use == log.uses.end()) use = log.uses.insert(log.uses.end(), DpcmSampleUse{start.address, start.length, bank, {}, 0});
  use->rate_starts[start.rate_index & 15] += count;
  use->starts += count;
}

// The recording's value at `at` frames, by nearest frame or as the
// overlap-weighted mean of the frames under [at, at + step); past its end it
// is silent.
double RecordingValue(const std::vector<int16_t>& frames, double at, double step, bool averaged) {
  const double size = static_cast<double>(frames.size());
  if (!averaged || !(step > 0.0)) return at < size ? frames[static_cast<size_t>(at)] : 0.0;
  const double end = std::min(at + step, size);
  double sum = 0.0;
  while (at < end) {
    const double next = std::min(std::floor(at) + 1.0, end);
    sum += (next - at) * frames[static_cast<size_t>(at)];
    at = next;
  }
  return sum / step;
}

const DpcmRecording* RecordingOf(const SoundState& sound, int32_t index) {
  const std::vector<DpcmRecording>& recordings = sound.set->dpcm;
  return index >= 0 && static_cast<size_t>(index) < recordings.size() ? &recordings[index] : nullptr;
}

// The CPU cycles from its start for which the recording the last start
// matched sounds; 0 when none matched.
double SoundingCycles(const SoundState& sound) {
  const DpcmRecording* r = RecordingOf(sound, sound.console_voices.dpcm_last.recording);
  if (r == nullptr) return 0.0;
  const ConsoleRegion region = sound.console.Region();
  const double step = RecordingStep(*r, sound.console.dmc.last_start.rate_index, region);
  if (!(step > 0.0)) return 0.0;
  return static_cast<double>(r->frames.size()) / step * ConstantsOf(region).cpu_hz / kOutputRate;
}

// While a recording stands in for the DMC's level, the level is followed
// unheard: the reference is the level itself, and the idle count runs on as
// NextDpcmValue keeps it.
void FollowLevelUnheard(SoundState& sound) {
  ConsoleVoices& c = sound.console_voices;
  Dmc& unit = sound.console.dmc;
  unit.MarkLevel();
  c.dpcm_reference = unit.level;
  const bool active = unit.Playing() || c.dpcm_direct_writes > 0;
  c.dpcm_idle_frames = active ? 0 : std::min(c.dpcm_idle_frames + 1, kDpcmIdleFrames);
  c.dpcm_direct_writes = 0;
}

}  // namespace

void NoteDpcmStarts(SoundState& sound, int16_t bank) {
  const Dmc& dmc = sound.console.dmc;
  DpcmStartNote& note = sound.console_voices.dpcm_last;
  const uint32_t count = dmc.starts - note.count;
  const DmcSampleStart& start = dmc.last_start;
  std::optional<uint8_t> start_bank;
  if (bank >= 0) start_bank = static_cast<uint8_t>(bank);
  note.count = dmc.starts;
  note.cycle = sound.console.dmc_start_cycle;
  note.bank = bank;
  note.recording = FindDpcmRecording(sound.set->dpcm, DpcmStartKey{start.address, start.length, start_bank});
  if (sound.dpcm_log != nullptr) LogStarts(*sound.dpcm_log, start, bank, count);
}

float RecordingStep(const DpcmRecording& recording, uint8_t rate_index, ConsoleRegion region) {
  const auto& rates = ConstantsOf(region).dmc_rates;
  // A higher rate index has a shorter period and plays faster.
  const double ratio = recording.rate ? static_cast<double>(rates[*recording.rate & 15]) / rates[rate_index & 15] : 1.0;
  return static_cast<float>(static_cast<double>(recording.sample_rate) / kOutputRate * ratio);
}

int16_t NextDpcmFrame(SoundState& sound) {
  ConsoleVoices& c = sound.console_voices;
  DpcmVoice& voice = sound.registers.dpcm;
  if (c.dpcm_starts != c.dpcm_last.count) {
    c.dpcm_starts = c.dpcm_last.count;
    const DpcmRecording* r = RecordingOf(sound, c.dpcm_last.recording);
    voice.recording = r != nullptr ? c.dpcm_last.recording : -1;
    voice.position = 0.0f;
    voice.step = r != nullptr ? RecordingStep(*r, sound.console.dmc.last_start.rate_index, sound.console.Region()) : 0.0f;
  }
  const DpcmRecording* r = RecordingOf(sound, voice.recording);
  if (r == nullptr) return NextDpcmValue(sound);
  FollowLevelUnheard(sound);
  const double at = static_cast<double>(voice.position) * voice.step;
  if (at < static_cast<double>(r->frames.size()) && voice.position < kPositionLimit) {
    const double value = RecordingValue(r->frames, at, voice.step, sound.smoothing != 0) * r->volume;
    voice.position += 1.0f;
    return static_cast<int16_t>(std::clamp(std::lround(value), -32767L, 32767L));
  }
  if (!sound.console.dmc.Playing()) voice.recording = -1;
  return 0;
}

bool DpcmRecordingSounds(const SoundState& sound) {
  const DpcmStartNote& note = sound.console_voices.dpcm_last;
  if (note.recording < 0 || sound.console_time < note.cycle) return false;
  return static_cast<double>(sound.console_time - note.cycle) < SoundingCycles(sound);
}

DpcmRecordingPlace PlaceOfDpcmRecording(const SoundState& sound, uint64_t period_num, uint64_t period_den) {
  if (!DpcmRecordingSounds(sound)) return {-1, 0};
  const DpcmStartNote& note = sound.console_voices.dpcm_last;
  // cycles x den x 44100 / (num x clock): whole play periods, exactly.
  const unsigned __int128 scaled =
      static_cast<unsigned __int128>(sound.console_time - note.cycle) * period_den * kOutputRate;
  const unsigned __int128 per = static_cast<unsigned __int128>(period_num) * ConstantsOf(sound.console.Region()).cpu_hz;
  return {note.recording, static_cast<uint64_t>(scaled / per)};
}

}  // namespace chiptape
