// The console rules' time: the CPU steps instruction by instruction, each
// taking its cycles, and the sound unit is moved to each instruction's last
// cycle before the instruction runs, so that its register writes land there.
// Play calls come at the tune's rate; frames take the unit's views at their
// start cycles.
#include "playback/console_pass.h"

#include <algorithm>

#include "cpu/m6502_timing.h"
#include "nsf/nsf_image.h"
#include "nsf/tune_driver.h"
#include "sound/console_voices.h"
#include "sound/mixer.h"
#include "sound/sound_registers.h"
#include "sound/voices.h"
#include "tune/tune_info.h"

namespace chiptape {

namespace {

using Routine = ConsoleClock::Routine;

constexpr uint16_t kInitEntry = 0x5000, kInitStop = 0x5005;
constexpr uint16_t kPlayEntry = 0x5006, kPlayStop = 0x5009;
constexpr uint16_t kIrqVector = 0xFFFE;
// While the CPU waits with interrupts allowed, time moves on at most this far
// at once, so that an IRQ is taken within a few cycles of being raised.
constexpr uint64_t kWaitingStep = 16;

// The cycle at which play call `n` (from 1) is due: n play periods, converted
// exactly from output frames to CPU cycles, rounded up.
uint64_t TickCycle(const PlayPeriod& period, uint32_t cpu_hz, uint64_t n) {
  const unsigned __int128 scaled = static_cast<unsigned __int128>(n) * period.num * cpu_hz;
  const unsigned __int128 per = static_cast<unsigned __int128>(period.den) * kOutputRate;
  return static_cast<uint64_t>((scaled + per - 1) / per);
}

class ConsoleRun {
 public:
  explicit ConsoleRun(Machine& m)
      : m_(m), k_(m.pass.console), unit_(m.sound.console), bus_(m.Bus()),
        cpu_hz_(ConstantsOf(unit_.Region()).cpu_hz) {}

  void Until(uint64_t until) {
    for (;;) {
      if (k_.routine == Routine::kNone) {
        const uint64_t tick = NextTick();
        uint64_t target = std::min(until, tick);
        if (IrqsReachTheCpu()) target = std::min(target, unit_.now + kWaitingStep);
        MoveUnitTo(target);
        k_.cpu_cycle = std::max(k_.cpu_cycle, target);
        if (target == tick) {
          ++k_.ticks;
          StartPlay();
          continue;
        }
        if (TakeIrq()) continue;
        if (target == until) return;
        continue;
      }
      const uint32_t cycles = NextInstructionCycles(m_.cpu, bus_);
      const uint64_t end = k_.cpu_cycle + cycles;
      if (end > until) {
        MoveUnitTo(until);
        return;
      }
      TicksWhileBusy();
      MoveUnitTo(end);
      const uint16_t before = m_.cpu.pc;
      CpuExecute(m_.cpu, bus_, 1);
      k_.cpu_cycle = end;
      Returned(before);
      if (k_.routine == Routine::kNone && k_.tick_pending) {
        k_.tick_pending = false;
        StartPlay();
      }
      TakeIrq();
    }
  }

 private:
  bool PlayIsCalled() const { return (k_.nsf2_flags & kNsf2NoPlay) == 0; }

  uint64_t NextTick() const {
    return PlayIsCalled() ? TickCycle(m_.pass.play_period, cpu_hz_, k_.ticks + 1) : UINT64_MAX;
  }

  // Play calls that fall due while a routine runs wait for it to return;
  // over an init that never returns, play comes as an interrupt instead.
  void TicksWhileBusy() {
    while (NextTick() <= k_.cpu_cycle) {
      ++k_.ticks;
      if (k_.routine == Routine::kInit && k_.init_calls == 2) {
        CpuInterrupt(m_.cpu, bus_, 0);  // pushes and sets I; the stub is the entry
        m_.cpu.pc = kInterruptStubAddress;
        k_.routine = Routine::kPlayOverInit;
        k_.cpu_cycle += kInterruptCycles;
      } else {
        k_.tick_pending = true;
      }
    }
  }

  void StartPlay() {
    m_.cpu.pc = kPlayEntry;
    k_.routine = Routine::kPlay;
  }

  // What returning to the stub (or from the interrupt stub) ends.
  void Returned(uint16_t before) {
    const uint16_t pc = m_.cpu.pc;
    switch (k_.routine) {
      case Routine::kInit:
        if (pc != kInitStop || before == kInitStop) return;
        if ((k_.nsf2_flags & kNsf2NonReturningInit) != 0 && k_.init_calls == 1) {
          // Called again with Y = $81; this call may loop for ever.
          k_.init_calls = 2;
          m_.cpu.x = unit_.Region() == ConsoleRegion::kPal ? 1 : 0;
          m_.cpu.y = 0x81;
          m_.cpu.pc = kInitEntry;
          return;
        }
        k_.routine = Routine::kNone;
        return;
      case Routine::kPlay:
        if (pc != kPlayStop || before == kPlayStop) return;
        k_.routine = Routine::kNone;
        if (m_.pass.observer != nullptr) m_.pass.observer->AfterPlay(m_);
        return;
      case Routine::kPlayOverInit:
        if (before != kInterruptStubAddress + 3) return;  // the stub's RTI
        k_.routine = Routine::kInit;
        if (m_.pass.observer != nullptr) m_.pass.observer->AfterPlay(m_);
        return;
      case Routine::kInterrupt:
        if (pc == k_.waiting_pc && before != pc) k_.routine = Routine::kNone;
        return;
      case Routine::kNone:
        return;
    }
  }

  bool IrqsReachTheCpu() const { return (k_.nsf2_flags & kNsf2Irq) != 0 && (m_.cpu.p & kFlagI) == 0; }

  bool TakeIrq() {
    if (!IrqsReachTheCpu() || !(unit_.Irq() || m_.memory.irq_timer.flag)) return false;
    if (k_.routine == Routine::kNone) {
      k_.waiting_pc = m_.cpu.pc;
      k_.routine = Routine::kInterrupt;
    }
    CpuInterrupt(m_.cpu, bus_, kIrqVector);
    k_.cpu_cycle += kInterruptCycles;
    return true;
  }

  void MoveUnitTo(uint64_t cycle) {
    if (cycle <= unit_.now) return;
    const uint64_t cycles = cycle - unit_.now;
    Nsf2Timer& timer = m_.memory.irq_timer;
    if (timer.on) {
      // Each run-out raises the flag and reloads the count.
      const uint64_t period = uint64_t{timer.reload} + 1;
      if (cycles >= timer.counter + uint64_t{1}) {
        timer.flag = true;
        const uint64_t past = cycles - timer.counter - 1;
        timer.counter = static_cast<uint32_t>(timer.reload - past % period);
      } else {
        timer.counter -= static_cast<uint32_t>(cycles);
      }
    }
    const NsfBus bus = bus_;
    unit_.Advance(cycles, [&bus](uint16_t at) { return bus.Read(at); });
  }

  Machine& m_;
  ConsoleClock& k_;
  ConsoleSound& unit_;
  NsfBus bus_;
  uint32_t cpu_hz_;
};

// The voices that play slots, rendered over frames [from, to) of a stretch.
void RenderSlotVoices(SoundState& sound, int16_t (&values)[kVoiceCount][256], bool (&heard)[kVoiceCount],
                      uint32_t from, uint32_t to) {
  for (Voice voice : {Voice::kPulse1, Voice::kPulse2, Voice::kTriangle, Voice::kNoise}) {
    const auto v = static_cast<uint8_t>(voice);
    if (VoiceFrames(sound, voice, values[v] + from, to - from)) {
      heard[v] = true;
    } else {
      std::fill(values[v] + from, values[v] + to, int16_t{0});
    }
  }
}

}  // namespace

ConsoleRegion RegionOfHeader(const uint8_t* header) {
  return (header[kNsfVideo] & 3) == 1 ? ConsoleRegion::kPal : ConsoleRegion::kNtsc;
}

void StartConsoleSong(Machine& m, uint8_t song, uint8_t nsf2_flags) {
  const ConsoleRegion region = RegionOfHeader(m.memory.image.header);
  m.sound.console = StartConsoleSound(region);
  m.sound.console_voices = ConsoleVoices{};
  m.sound.registers.dpcm = DpcmVoice{1, 0, -1, 0.0f, 0.0f};
  m.memory.irq_timer = Nsf2Timer{};
  ClearRam(m.memory);
  CpuReset(m.cpu, m.Bus());
  // As after a console's reset: interrupts disabled until the tune allows them.
  m.cpu.p |= kFlagI;
  m.cpu.x = region == ConsoleRegion::kPal ? 1 : 0;
  m.cpu.y = (nsf2_flags & kNsf2NonReturningInit) != 0 ? 0x80 : 0;
  m.memory.stub[1] = song;
  m.cpu.pc = kInitEntry;
  ConsoleClock& k = m.pass.console;
  k = ConsoleClock{};
  k.routine = ConsoleClock::Routine::kInit;
  k.init_calls = 1;
  k.nsf2_flags = nsf2_flags;
}

void RunConsoleUntil(Machine& m, uint64_t until) { ConsoleRun(m).Until(until); }

void RenderConsoleFrames(Machine& m, OutputRing& ring, uint32_t count) {
  SoundState& sound = m.sound;
  const ConsoleRegion region = sound.console.Region();
  int16_t values[kVoiceCount][256];
  bool heard[kVoiceCount] = {};
  const uint8_t dpcm = static_cast<uint8_t>(Voice::kDpcm);
  const uint64_t first = m.pass.song_frames;
  ConsoleVoiceInputs inputs_of_run{};
  uint32_t run_start = 0;
  bool releasing = false;
  for (uint32_t i = 0; i < count; ++i) {
    // The observer told of a play call sees the frame it falls before.
    m.pass.song_frames = first + i;
    RunConsoleUntil(m, FrameStartCycle(region, first + i));
    values[dpcm][i] = NextDpcmValue(sound);
    heard[dpcm] = heard[dpcm] || values[dpcm][i] != 0;
    const ConsoleVoiceInputs inputs = ReadConsoleVoices(sound);
    // A fading triangle renders a frame at a time, each at its gain.
    if (i == 0 || releasing || !(inputs == inputs_of_run)) {
      if (i > 0) RenderSlotVoices(sound, values, heard, run_start, i);
      if (releasing) {
        const uint8_t t = static_cast<uint8_t>(Voice::kTriangle);
        values[t][i - 1] = static_cast<int16_t>(values[t][i - 1] * TriangleReleaseGain(sound.console_voices.triangle_release + 1));
      }
      TakeConsoleVoices(sound, inputs);
      inputs_of_run = inputs;
      run_start = i;
    }
    releasing = sound.console_voices.triangle_release > 0;
    if (releasing) --sound.console_voices.triangle_release;
  }
  RenderSlotVoices(sound, values, heard, run_start, count);
  if (releasing) {
    const uint8_t t = static_cast<uint8_t>(Voice::kTriangle);
    values[t][count - 1] =
        static_cast<int16_t>(values[t][count - 1] * TriangleReleaseGain(sound.console_voices.triangle_release + 1));
  }
  m.pass.song_frames = first;
  const int16_t* voices[kVoiceCount];
  for (int v = 0; v < kVoiceCount; ++v) voices[v] = heard[v] ? values[v] : nullptr;
  MixIntoRing(sound, ring, voices, count);
}

bool ConsoleVoicesSilent(const SoundState& sound) {
  const ConsoleSound& unit = sound.console;
  const InstrumentSet& set = *sound.set;
  auto pulse_silent = [&](const PulseView& p) {
    return !p.sounding || p.loudness == 0 || !IsSlotPlayable(set, set.map[SquareEntry(p.duty)]);
  };
  const TriangleView t = unit.TriangleNow();
  const NoiseView n = unit.NoiseNow();
  const DmcView d = unit.DmcNow();
  return pulse_silent(unit.Pulse1Now()) && pulse_silent(unit.Pulse2Now()) &&
         (!t.sounding || !IsSlotPlayable(set, set.map[ChannelMapEntry::kTriangle])) &&
         (!n.sounding || n.loudness == 0 || !IsSlotPlayable(set, NoiseSlot(sound))) && !d.playing &&
         sound.console_voices.dpcm_idle_frames >= kDpcmIdleFrames;
}

}  // namespace chiptape
