// The voiceless run: init, then play calls with the triangle's note counted
// down between them as rendering would, and a view after each.
#include "length/length_pass.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "length/heard_notes.h"
#include "length/machine_view.h"
#include "playback/console_pass.h"
#include "sound/chip_voices.h"
#include "sound/console_voices.h"

namespace chiptape {

namespace {

// Under the console rules the machine runs in time and the search looks
// where the console run tells its observer: after each play call and at each
// tick at which none starts (console_pass.h), at the frame that hears the
// moment, as the player's watch does.
class ConsoleLooks final : public PassObserver {
 public:
  using Look = std::function<void(Machine&, uint64_t frame)>;
  explicit ConsoleLooks(Look look) : look_(std::move(look)) {}
  void SongStarted(Machine&) override {}
  void AfterPlay(Machine& m) override {
    SettleDpcmWithoutVoices(m.sound);
    SettleChipsWithoutVoices(m.sound, m.pass.console.cpu_cycle);
    look_(m, FrameOfCycle(m.sound.console.Region(), m.pass.console.cpu_cycle));
  }

 private:
  Look look_;
};

// The console run is taken this many frames at a time, so that a decision
// stops it soon after.
constexpr uint64_t kConsoleStepFrames = 4096;

bool ConsoleStaysSilent(const Machine& m, uint64_t frame) {
  auto ahead = std::make_unique<Machine>(m);
  ahead->memory.listener = nullptr;
  bool silent = true;
  ConsoleLooks looks([&silent](Machine& a, uint64_t) { silent = silent && AllVoicesSilent(a.sound); });
  ahead->pass.observer = &looks;
  const ConsoleRegion region = ahead->sound.console.Region();
  const uint64_t until = frame + kSilenceConfirmFrames;
  for (uint64_t at = frame; silent && at < until;) {
    at = std::min(until, at + kConsoleStepFrames);
    RunConsoleUntil(*ahead, FrameStartCycle(region, at));
  }
  SettleDpcmWithoutVoices(ahead->sound);
  SettleChipsWithoutVoices(ahead->sound, ahead->pass.console.cpu_cycle);
  return silent && AllVoicesSilent(ahead->sound);
}

LengthPassResult RunConsoleLengthPass(const LengthRules& rules, std::unique_ptr<Machine> m, WriteHasher& hasher) {
  LengthPassResult result;
  LengthSearch search(rules);
  bool decided = false;
  const auto look = [&](Machine& at, uint64_t frame) {
    if (decided) return;
    decided = search.Observe(ViewMachine(at, hasher, frame));
    if (!decided && search.wants_lookahead()) {
      search.ResolveSilence(ConsoleStaysSilent(at, frame));
      decided = search.done();
    }
  };
  // Init runs in time with the frames: the first look is before it.
  look(*m, 0);
  ConsoleLooks looks(look);
  m->pass.observer = &looks;
  const ConsoleRegion region = m->sound.console.Region();
  for (uint64_t frame = 0; !decided;) {
    frame += kConsoleStepFrames;
    RunConsoleUntil(*m, FrameStartCycle(region, frame));
    // Looks come at the play rate; should none come, the cap still ends it.
    if (!decided && frame >= rules.max_frames) look(*m, frame);
  }
  result.found = search.found();
  return result;
}

}  // namespace

void WriteHasher::OnBusWrite(uint16_t address, uint8_t value) {
  const uint8_t write[3] = {static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8), value};
  writes_.Add(write, sizeof write);
}

Hash128 WriteHasher::Take() {
  const Hash128 hash = writes_.Finish();
  writes_ = Hasher128{};
  return hash;
}

PlayCallView ViewMachine(const Machine& m, WriteHasher& hasher, uint64_t frame) {
  return PlayCallView{frame, MachineStateHash(m), hasher.Take(), AudibleStateHash(m.sound), AllVoicesSilent(m.sound),
                      HeardNotesOf(m.sound)};
}

bool StaysSilent(const Machine& m, uint64_t calls, uint64_t frame) {
  if (m.sound.rules == SoundRules::kConsole) return ConsoleStaysSilent(m, frame);
  // The writes ahead belong to no call the search sees: nobody listens.
  auto ahead = std::make_unique<Machine>(m);
  ahead->memory.listener = nullptr;
  ahead->pass.observer = nullptr;
  const PlayPeriod period = ahead->pass.play_period;
  const uint64_t until = frame + kSilenceConfirmFrames;
  bool silent = true;
  while (silent && frame < until) {
    const uint64_t next = FrameOfPlayCall(period, ++calls);
    CountDownTriangle(ahead->sound, static_cast<uint32_t>(next - frame));
    frame = next;
    silent = CallPlay(ahead->cpu, ahead->Bus()) == TuneRun::kReturned && AllVoicesSilent(ahead->sound);
  }
  return silent;
}

LengthPassResult RunLengthPass(const LengthRules& rules, const SongStart& start) {
  LengthPassResult result;
  WriteHasher hasher;
  SongStart voiceless = start;
  voiceless.listener = &hasher;
  voiceless.observer = nullptr;
  auto m = std::make_unique<Machine>();
  result.stuck = BeginSong(*m, voiceless);
  if (m->sound.rules == SoundRules::kConsole) return RunConsoleLengthPass(rules, std::move(m), hasher);
  const PlayPeriod period = m->pass.play_period;
  LengthSearch search(rules);
  uint64_t frame = 0;
  for (uint64_t calls = 1; result.stuck == StuckRoutine::kNone; ++calls) {
    if (search.Observe(ViewMachine(*m, hasher, frame))) break;
    if (search.wants_lookahead()) {
      search.ResolveSilence(StaysSilent(*m, calls - 1, frame));
      if (search.done()) break;
    }
    const uint64_t next = FrameOfPlayCall(period, calls);
    CountDownTriangle(m->sound, static_cast<uint32_t>(next - frame));
    frame = next;
    if (CallPlay(m->cpu, m->Bus()) != TuneRun::kReturned) {
      result.stuck = StuckRoutine::kPlay;
      result.stuck_frame = frame;
    }
  }
  result.found = search.found();
  return result;
}

}  // namespace chiptape
