// When the console rules run a tune's routines: play calls delayed by a play
// routine longer than its period, a play routine that writes only $4015 and
// $4017, and NSF2's features (an init that never returns interrupted by
// play, play never called, IRQs from the timer and the frame counter).
#include <gtest/gtest.h>

#include <vector>

#include "console_tune_run.h"
#include "nsf/memory_bus.h"

namespace {

using namespace console_tunes;

// The cycle of every $4002 write and of every play call's return.
struct CallLog : BusWriteListener, PassObserver {
  const Machine* m = nullptr;
  std::vector<uint64_t> writes, returns;
  void OnBusWrite(uint16_t address, uint8_t) override {
    if (address == 0x4002) writes.push_back(m->sound.console_time);
  }
  void SongStarted(Machine&) override {}
  // The observer is also told at a tick that finds play still running.
  void AfterPlay(Machine& machine) override {
    if (machine.pass.console.routine != ConsoleClock::Routine::kPlay) returns.push_back(machine.pass.console.cpu_cycle);
  }
};

TEST(ConsoleCallsTest, PlayLongerThanItsPeriodDelaysTheNextCall) {
  CallLog log;
  ConsoleSong s("slow_play", 1, &log, &log);
  log.m = s.m.get();
  s.Through(2 * 44100);
  // Each call starts when it is due or, when the one before has not yet
  // returned, as soon as it does; its write lands 18 cycles in.
  ASSERT_GE(log.writes.size(), 100u);
  uint64_t late = 0;
  for (size_t n = 1; n < log.writes.size() && n < log.returns.size(); ++n) {
    const uint64_t due = PlayCycle(n + 1);
    const uint64_t start = std::max(due, log.returns[n - 1]);
    ASSERT_EQ(log.writes[n], start + 18) << "call " << n + 1;
    if (start > due) {
      ++late;
      EXPECT_EQ((n + 1) % 4, 1u) << "only the call after a long one is late";
      EXPECT_GT(log.returns[n - 1] - log.writes[n - 1], PlayCycle(2) - PlayCycle(1)) << "call " << n;
    }
  }
  EXPECT_EQ(log.writes[0], PlayCycle(1) + 18);
  EXPECT_GE(late, log.writes.size() / 4 - 1);
  // No call is lost: as many as came due.
  uint64_t due = 0;
  while (PlayCycle(due + 1) + 18 <= StartOf(2 * 44100)) ++due;
  EXPECT_EQ(log.writes.size(), due);
}

// frame_counter polls $4015 before its writes: song 2's note (length 20, two
// half frames a call) is still running at call 10 and has run out by 11;
// the frame IRQ flag is never raised.
TEST(ConsoleCallsTest, PollingAPlayRoutineThatWritesOnlyTheStatusAndFrameCounter) {
  for (uint32_t song : {1u, 2u}) {
    SCOPED_TRACE(song);
    ConsoleSong s("frame_counter", song);
    for (uint64_t call = 1; call <= 20; ++call) {
      s.Through(FrameOf(PlayCycle(call) + 100));
      const uint8_t status = song == 2 && call <= 10 ? 0x01 : 0x00;
      ASSERT_EQ(s.Ram(0x10) & ~kStatusOpenBusBit, status) << "call " << call << " (bit 5 is the open bus)";
      const FrameSequencer& sequencer = s.m->sound.console.sequencer;
      EXPECT_TRUE(sequencer.five_step);
      EXPECT_FALSE(sequencer.irq_flag);
      EXPECT_LT(sequencer.count, 200u) << "restarted by the call";
    }
  }
}

TEST(ConsoleCallsTest, Nsf2InitThatNeverReturnsIsInterruptedByPlay) {
  ConsoleSong s("nsf2_noreturn", 1);
  s.Through(10);
  EXPECT_EQ(s.Ram(0x10), 0x80) << "the first call's Y";
  EXPECT_EQ(s.Ram(0x11), 0x81) << "the second call's Y";
  auto rounds = [&s] { return static_cast<uint16_t>(s.Ram(0) | s.Ram(1) << 8); };
  uint16_t rounds_before = rounds();
  for (uint64_t call = 1; call <= 120; ++call) {
    s.Through(FrameOf(PlayCycle(call)) - 1);
    ASSERT_EQ(s.Ram(2), call - 1) << "call " << call << " not yet due";
    // The loop ran between the calls, about 3,700 of its 8-cycle rounds.
    const uint16_t ran = static_cast<uint16_t>(rounds() - rounds_before);
    if (call > 1) {
      ASSERT_GT(ran, 3000) << "call " << call;
    }
    s.Through(FrameOf(PlayCycle(call) + 60));
    ASSERT_EQ(s.Ram(2), call) << "call " << call << " made at once";
    EXPECT_EQ(s.m->sound.console.pulse1.period, 0x100 | call) << "its write heard";
    rounds_before = rounds();
  }
  EXPECT_TRUE(s.m->sound.console.Pulse1Now().sounding);
  EXPECT_EQ(s.m->pass.console.routine, ConsoleClock::Routine::kInit);
  // The default rules refuse it, so c leaves it playing as it is.
  const uint8_t calls = s.Ram(2);
  EXPECT_EQ(SwitchRules(*s.m), StuckRoutine::kNone);
  EXPECT_EQ(s.m->sound.rules, SoundRules::kConsole);
  EXPECT_EQ(s.Ram(2), calls);
}

TEST(ConsoleCallsTest, Nsf2PlayNeverCalled) {
  ConsoleSong s("nsf2_noplay", 1);
  for (uint64_t f = 100; f < 2 * 44100; f += 500) {
    s.Through(f);
    ASSERT_EQ(s.Ram(0), 0) << "frame " << f;
    ASSERT_TRUE(s.m->sound.console.Pulse1Now().sounding) << "frame " << f;
  }
}

// nsf2_irq counts its IRQs in $00-$01.
uint32_t Irqs(const ConsoleSong& s) { return s.Ram(0) | s.Ram(1) << 8; }

TEST(ConsoleCallsTest, Nsf2TimerIrqs) {
  ConsoleSong timer("nsf2_irq", 1);
  timer.Through(44100);
  // Each IRQ restarts the count of 1999 + 1 cycles 21 cycles after the IRQ
  // is taken (its entry, the JMP through $30, PHA, LDA, STA); an IRQ raised
  // while the CPU waits is taken within 16 cycles.
  const uint32_t irqs = Irqs(timer);
  EXPECT_GE(irqs, kCpuHz / (2000 + 21 + 16));
  EXPECT_LE(irqs, kCpuHz / (2000 + 21) + 1);
  // With interrupts disabled the timer runs out and nothing is taken.
  ConsoleSong masked("nsf2_irq", 3);
  masked.Through(44100);
  EXPECT_EQ(Irqs(masked), 0u);
  EXPECT_TRUE(masked.m->memory.irq_timer.flag);
}

TEST(ConsoleCallsTest, Nsf2FrameCounterIrqs) {
  ConsoleSong s("nsf2_irq", 2);
  // The 4-step sequence from init's $4017 write raises its flag every 29,830
  // cycles, 29,829 after the write; $4015 read by the IRQ clears it.
  for (uint64_t k = 1; k <= 60; ++k) {
    s.Through(FrameOf(29830 * k + 14915));
    ASSERT_EQ(Irqs(s), k) << "IRQ " << k;
  }
  EXPECT_FALSE(s.m->sound.console.sequencer.irq_flag);
}

}  // namespace
