// The voiceless run: init, then play calls with the triangle's note counted
// down between them as rendering would, and a view after each.
#include "length/length_pass.h"

#include "length/machine_snapshot.h"
#include "length/machine_view.h"
#include "nsf/memory_bus.h"

namespace {

// The writes of the routine under way, for the bus hook, which is a plain
// function: this file's one static instance.
Hasher128 CallWrites;

}  // namespace

void HashWrite(uint16_t address, uint8_t value) {
  const uint8_t write[3] = {static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8), value};
  CallWrites.Add(write, sizeof write);
}

Hash128 TakeWriteHash() {
  Hash128 hash = CallWrites.Finish();
  CallWrites = Hasher128{};
  return hash;
}

PlayCallView ViewMachine(uint64_t frame) {
  return PlayCallView{frame, MachineStateHash(), TakeWriteHash(), AudibleStateHash(), AllVoicesSilent()};
}

bool StaysSilent(const PlayPeriod& period, uint64_t calls, uint64_t frame) {
  MachineSnapshot snapshot;
  snapshot.Take();
  const uint64_t until = frame + kSilenceConfirmFrames;
  bool silent = true;
  while (silent && frame < until) {
    const uint64_t next = FrameOfPlayCall(period, ++calls);
    CountDownTriangle(static_cast<uint32_t>(next - frame));
    frame = next;
    silent = CallPlay() == TuneRun::kReturned && AllVoicesSilent();
  }
  TakeWriteHash();  // the writes ahead belong to no call the search sees
  snapshot.Restore();
  return silent;
}

LengthPassResult RunLengthPass(const LengthRules& rules, const PlayPeriod& period,
                               const std::function<StuckRoutine()>& begin) {
  LengthPassResult result;
  TakeWriteHash();
  SetBusWriteHook(HashWrite);
  result.stuck = begin();
  LengthSearch search(rules);
  uint64_t frame = 0;
  for (uint64_t calls = 1; result.stuck == StuckRoutine::kNone; ++calls) {
    if (search.Observe(ViewMachine(frame))) break;
    if (search.wants_lookahead()) {
      search.ResolveSilence(StaysSilent(period, calls - 1, frame));
      if (search.done()) break;
    }
    const uint64_t next = FrameOfPlayCall(period, calls);
    CountDownTriangle(static_cast<uint32_t>(next - frame));
    frame = next;
    if (CallPlay() != TuneRun::kReturned) {
      result.stuck = StuckRoutine::kPlay;
      result.stuck_frame = frame;
    }
  }
  SetBusWriteHook(nullptr);
  result.found = search.found();
  return result;
}
