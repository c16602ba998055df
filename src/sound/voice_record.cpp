// Recording the slot voices' runs on the machine's side, and working their
// frames out from the record on the voice's side.
#include "sound/voice_record.h"

#include <algorithm>

#include "sound/sound_registers.h"
#include "sound/voices.h"

namespace chiptape {

namespace {

// A voice's place is never negative (a write sets it to a slot's
// sample_start), so a place still at the mark after a run's frames tells
// that nothing set it.
constexpr float kMarkedPosition = -1.0f;

// A new console voice that plays a slot is recorded here too (its place and
// record in both switches, its row in kRecordedVoices).
static_assert(kConsoleVoiceCount == 5, "RecordVoiceRun and ReplayVoiceRun need the new voice's case");

float& PlaceOf(SoundRegisterFile& r, Voice voice) {
  switch (voice) {
    case Voice::kPulse1: return r.pulse1.position;
    case Voice::kPulse2: return r.pulse2.position;
    case Voice::kTriangle: return r.triangle.position;
    default: return r.noise.position;
  }
}

// The recorded record over the voice's own, its place and step kept unless
// the machine set the place (a run's step is always worked out anew).
template <typename VoiceRecord>
void TakeRecord(VoiceRecord& own, const VoiceRecord& recorded, bool restarted) {
  const float position = own.position, step = own.step;
  own = recorded;
  if (!restarted) own.position = position;
  own.step = step;
}

}  // namespace

void RecordVoiceRun(SoundState& sound, Voice voice, uint32_t count, bool gained, double last_gain) {
  SoundRegisterFile& r = sound.registers;
  VoiceRun run{};
  run.count = count;
  run.restarted = PlaceOf(r, voice) != kMarkedPosition;
  run.gained = gained;
  run.last_gain = last_gain;
  switch (voice) {
    case Voice::kPulse1: run.pulse = r.pulse1; break;
    case Voice::kPulse2: run.pulse = r.pulse2; break;
    case Voice::kTriangle: run.triangle = r.triangle; break;
    default: run.noise = r.noise; break;
  }
  sound.recorder->Run(voice, run);
  // What the frames change that the machine reads again: the triangle's
  // counted note (its return to the sample start the voice's side makes
  // itself).
  if (voice == Voice::kTriangle && r.triangle.enabled != 0) CountTriangleFrames(r.triangle, count);
  PlaceOf(r, voice) = kMarkedPosition;
}

bool ReplayVoiceRun(SoundState& own, Voice voice, const VoiceRun& run, int16_t* out) {
  SoundRegisterFile& r = own.registers;
  switch (voice) {
    case Voice::kPulse1: TakeRecord(r.pulse1, run.pulse, run.restarted); break;
    case Voice::kPulse2: TakeRecord(r.pulse2, run.pulse, run.restarted); break;
    case Voice::kTriangle: TakeRecord(r.triangle, run.triangle, run.restarted); break;
    default: TakeRecord(r.noise, run.noise, run.restarted); break;
  }
  const bool heard = VoiceFrames(own, voice, out, run.count);
  if (!heard) std::fill(out, out + run.count, int16_t{0});
  if (run.gained && run.count > 0) out[run.count - 1] = static_cast<int16_t>(out[run.count - 1] * run.last_gain);
  return heard;
}

}  // namespace chiptape
