// The voiceless run: init, then play calls with the triangle's note counted
// down between them as rendering would, and a view after each.
#include "length/length_pass.h"

#include <memory>

#include "length/heard_notes.h"
#include "length/machine_view.h"

namespace chiptape {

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
