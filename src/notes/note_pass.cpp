// The voiceless run behind the notes. Under the default rules it is the
// length pass's run (play calls, the triangle counted down between them);
// under the console rules the CPU and the unit are run to each frame's start
// as the frames would be rendered, over quiet stretches at once
// (NoteFollowing.QuietStretchesFollowAsFrameByFrame).
#include "notes/note_pass.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "length/machine_view.h"
#include "notes/note_tracker.h"
#include "nsf/tune_driver.h"
#include "playback/chip_runs.h"
#include "playback/console_pass.h"

namespace chiptape {

namespace {

// Nothing renders in this run, so a voice's position only moves when a
// register write returns the voice to its sample start, which puts it at
// the slot's sample_start (never negative): a mark left there before a
// routine shows whether the routine restarted the voice.
constexpr float kUnmovedPosition = -1.0f;

struct Follower {
  explicit Follower(ConsoleRegion r) : region(r) {
    for (const VoiceRow& row : kShownVoices) trackers.emplace_back(IsDrumVoice(static_cast<Voice>(row.index)));
  }

  void Take(const SoundState& sound, uint64_t frame) {
    VoiceSample samples[kVoiceCount];
    SampleVoices(sound, region, restarts, samples_seen, samples);
    for (int i = 0; i < kVoiceCount; ++i) trackers[i].Take(frame, samples[i]);
  }

  float* Positions(SoundState& sound, int i) {
    SoundRegisterFile& r = sound.registers;
    float* positions[] = {&r.pulse1.position, &r.pulse2.position, &r.triangle.position, &r.noise.position};
    return positions[i];
  }
  // The slot voices' restarts under the default rules, in the shown order.
  static constexpr int kSlotVoices = 4;
  void MarkPositions(SoundState& sound) {
    for (int i = 0; i < kSlotVoices; ++i) *Positions(sound, i) = kUnmovedPosition;
  }
  void CountRestarts(SoundState& sound) {
    for (int i = 0; i < kSlotVoices; ++i) restarts[i] += *Positions(sound, i) != kUnmovedPosition ? 1 : 0;
  }

  ConsoleRegion region;
  uint32_t restarts[kVoiceCount] = {};
  std::vector<DmcSampleStart> samples_seen;
  std::vector<NoteTracker> trackers;
};
static_assert(static_cast<int>(Voice::kNoise) < Follower::kSlotVoices, "the slot voices come first");

// Under the default rules: the machine's state changes only when a routine
// runs, and the triangle's counted note between them.
void FollowPlayCalls(Machine& m, Follower& f, Score& score, uint64_t frames) {
  const PlayPeriod period = m.pass.play_period;
  uint64_t frame = 0;
  f.Take(m.sound, frame);
  for (uint64_t calls = 1;; ++calls) {
    const uint64_t next = FrameOfPlayCall(period, calls);
    const uint64_t until = next < frames ? next : frames;
    const TriangleVoice& t = m.sound.registers.triangle;
    if (t.enabled != 0 && t.control == 0 && t.remaining > 0 && frame + t.remaining < until) {
      const uint32_t counted = t.remaining;
      CountDownTriangle(m.sound, counted);
      frame += counted;
      f.Take(m.sound, frame);
    }
    if (next >= frames) return;
    CountDownTriangle(m.sound, static_cast<uint32_t>(next - frame));
    frame = next;
    m.pass.song_frames = frame;
    f.MarkPositions(m.sound);
    if (CallPlay(m.cpu, m.Bus()) != TuneRun::kReturned) {
      score.stuck = StuckRoutine::kPlay;
      score.stuck_frame = frame;
      return;
    }
    f.CountRestarts(m.sound);
    f.Take(m.sound, frame);
  }
}

// Under the console rules: the voices as each frame starts, the frames that
// start before the machine can next change by itself taken as one.
void FollowFrames(Machine& m, Follower& f, uint64_t frames) {
  for (uint64_t frame = 0; frame < frames;) {
    m.pass.song_frames = frame;
    m.pass.frames_rendered = frame;
    RunConsoleUntil(m, FrameStartCycle(f.region, frame));
    if (m.sound.chips.named != 0) m.sound.chips.AdvanceTo(FrameStartCycle(f.region, frame));
    f.Take(m.sound, frame);
    uint64_t quiet = ConsoleQuietUntil(m);
    // A chip moving by its own clock is looked at as often as its voices
    // render their loudness (every kChipClockFrames frames).
    if (quiet != 0 && m.sound.chips.Moving()) {
      quiet = std::min(quiet, FrameStartCycle(f.region, (frame / kChipClockFrames + 1) * kChipClockFrames));
    }
    frame = quiet > FrameStartCycle(f.region, frame + 1) ? FrameOfCycle(f.region, quiet) : frame + 1;
  }
}

}  // namespace

Score FollowNotes(const SongStart& start, uint64_t frames) {
  Score score;
  score.frames = frames;
  SongStart followed = start;
  followed.observer = nullptr;
  auto m = std::make_unique<Machine>();
  score.stuck = BeginSong(*m, followed);
  score.play_period = m->pass.play_period;
  Follower follower(RegionOfHeader(m->memory.image.header));
  uint64_t end = frames;
  if (score.stuck != StuckRoutine::kNone) {
    end = 0;
  } else if (m->sound.rules == SoundRules::kConsole) {
    FollowFrames(*m, follower, frames);
  } else {
    FollowPlayCalls(*m, follower, score, frames);
    if (score.stuck != StuckRoutine::kNone) end = score.stuck_frame;
  }
  for (const VoiceRow& row : kShownVoices) {
    if (!VoiceUnder(row, m->sound.rules, m->sound.chips.named)) continue;
    const Voice voice = static_cast<Voice>(row.index);
    score.voices.push_back(VoiceNotes{voice, IsDrumVoice(voice), follower.trackers[row.index].Finish(end)});
  }
  return score;
}

}  // namespace chiptape
