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
#include "nsf/fds_memory.h"
#include "playback/chip_runs.h"
#include "sound/chip_voices.h"
#include "sound/console_voices.h"
#include "sound/dpcm_recordings.h"
#include "sound/mixer.h"
#include "sound/sound_registers.h"
#include "sound/voice_record.h"
#include "sound/voices.h"
#include "tune/tune_info.h"

namespace chiptape {

namespace {

using Routine = ConsoleClock::Routine;

constexpr uint16_t kInitEntry = 0x5000, kInitStop = 0x5005;
constexpr uint16_t kPlayEntry = 0x5006, kPlayStop = 0x5009;
constexpr uint16_t kIrqVector = 0xFFFE;
// The driver's stubs lie in $5000-$500F.
constexpr uint16_t kStubPageMask = 0xFFF0, kStubPage = 0x5000;
// No instruction takes more cycles, extras included; no extras come to more.
constexpr uint64_t kLongestInstruction = 7;
constexpr uint64_t kMostExtraCycles = 2;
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
        uint64_t target = std::min(until, k_.next_tick);
        if (IrqsReachTheCpu()) target = std::min(target, std::max(k_.cpu_cycle, unit_.now) + kWaitingStep);
        k_.cpu_cycle = std::max(k_.cpu_cycle, target);
        if (target == k_.next_tick) {
          NextTick();
          if (PlayIsCalled()) {
            StartPlay();
          } else {
            TellObserver();
          }
          continue;
        }
        if (TakeIrq()) continue;
        if (target == until) break;
        continue;
      }
      TicksWhileBusy();
      if (CanRunFast() && RunFast(until)) continue;
      // Near the frame's start an instruction runs only if it ends by then,
      // so its cycles are worked out ahead.
      const uint64_t end = k_.cpu_cycle + NextInstructionCycles(m_.cpu, bus_);
      if (end > until) break;
      m_.sound.console_time = k_.cpu_cycle;
      const uint16_t before = m_.cpu.pc;
      CpuExecute(m_.cpu, TimedNsfBus{bus_}, 1);
      k_.cpu_cycle = end;
      Returned(before);
      if (k_.routine == Routine::kNone && k_.tick_pending) {
        k_.tick_pending = false;
        StartPlay();
      }
      TakeIrq();
    }
    m_.sound.console_time = until;
    // The unit changes by itself only at the sequencer's clocks and while the
    // DMC plays (or counts the IRQ timer the CPU may be waiting for); until
    // then it is brought on only when the bus reaches it (the level's mean
    // over a frame counts the cycles it has not reached: DmcLevelMeanTo).
    if (unit_.dmc.Playing() || unit_.now + unit_.sequencer.UntilNextEvent() <= until || IrqsReachTheCpu()) {
      CatchUpConsole(m_.memory, m_.sound);
    }
  }

 private:
  // Whether instructions may run many at a time: only while no IRQ can
  // come and the routine's end is told by where it returns to.
  bool CanRunFast() const {
    return (k_.nsf2_flags & kNsf2Irq) == 0 && k_.routine != Routine::kInterrupt &&
           (m_.cpu.pc & kStubPageMask) != kStubPage;
  }

  // Runs instructions while each surely ends by `until` and no play call
  // falls due, until one returns into the driver's stubs (which then runs
  // a step at a time). The same as stepping one at a time with their cycles
  // worked out ahead: ConsoleFrames.QuietStretchesRenderAsFrameByFrame and
  // the timing tests prove it. Returns whether any instruction ran.
  bool RunFast(uint64_t until) {
    M6502 cpu = m_.cpu;
    uint64_t now = k_.cpu_cycle;
    const CountedNsfBus bus{bus_, &now};
    const uint64_t stop = std::min(until >= kLongestInstruction ? until - kLongestInstruction + 1 : 0, k_.next_tick);
    uint16_t before = cpu.pc;
    bool ran = false;
    bool in_stubs = false;
    while (now < stop) {
      before = cpu.pc;
      CpuExecute(cpu, bus, 1);
      ran = true;
      if ((cpu.pc & kStubPageMask) == kStubPage) {
        in_stubs = true;
        break;
      }
    }
    // Near the frame's start, each instruction whose count with every extra
    // it could take still ends by then.
    while (!in_stubs && now < k_.next_tick &&
           now + kDocumentedCycles[bus.Fetch(cpu.pc)] + kMostExtraCycles <= until) {
      before = cpu.pc;
      CpuExecute(cpu, bus, 1);
      ran = true;
      in_stubs = (cpu.pc & kStubPageMask) == kStubPage;
    }
    m_.cpu = cpu;
    k_.cpu_cycle = m_.sound.console_time = now;
    if (ran) Returned(before);
    if (k_.routine == Routine::kNone && k_.tick_pending) {
      k_.tick_pending = false;
      StartPlay();
    }
    return ran;
  }

  bool PlayIsCalled() const { return (k_.nsf2_flags & kNsf2NoPlay) == 0; }

  void NextTick() {
    ++k_.ticks;
    k_.next_tick = TickCycle(m_.pass.play_period, cpu_hz_, k_.ticks + 1);
  }

  // The observer looks after each play call that returns and at each tick of
  // the play rate at which no call starts (play never called, or the last
  // call still running), so that it sees a tune that makes no calls too.
  // The unit is brought to the moment first, so that what the observer
  // sees does not depend on how far it lagged.
  void TellObserver() {
    if (m_.pass.observer == nullptr) return;
    m_.sound.console_time = k_.cpu_cycle;
    CatchUpConsole(m_.memory, m_.sound);
    m_.pass.observer->AfterPlay(m_);
  }

  // Play calls that fall due while a routine runs wait for it to return;
  // over an init that never returns, play comes as an interrupt instead.
  void TicksWhileBusy() {
    while (k_.next_tick <= k_.cpu_cycle) {
      NextTick();
      if (!PlayIsCalled()) {
        TellObserver();
      } else if (k_.routine == Routine::kInit && k_.init_calls == 2) {
        CpuInterrupt(m_.cpu, bus_, 0);  // pushes and sets I; the stub is the entry
        m_.cpu.pc = kInterruptStubAddress;
        k_.routine = Routine::kPlayOverInit;
        k_.cpu_cycle += kInterruptCycles;
      } else {
        k_.tick_pending = true;
        TellObserver();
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
        TellObserver();
        return;
      case Routine::kPlayOverInit:
        if (before != kInterruptStubAddress + 3) return;  // the stub's RTI
        k_.routine = Routine::kInit;
        TellObserver();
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
    if (!IrqsReachTheCpu()) return false;
    m_.sound.console_time = k_.cpu_cycle;
    CatchUpConsole(m_.memory, m_.sound);
    if (!(unit_.Irq() || m_.memory.irq_timer.flag)) return false;
    if (k_.routine == Routine::kNone) {
      k_.waiting_pc = m_.cpu.pc;
      k_.routine = Routine::kInterrupt;
    }
    CpuInterrupt(m_.cpu, bus_, kIrqVector);
    k_.cpu_cycle += kInterruptCycles;
    return true;
  }

  Machine& m_;
  ConsoleClock& k_;
  ConsoleSound& unit_;
  NsfBus bus_;
  uint32_t cpu_hz_;
};

// The first cycle at which the machine may change by itself, or 0 when it
// may change at any cycle (ConsoleQuietUntil); the DPCM voice whose value
// has not settled (or a recording playing in place of a sample), or a
// fading triangle, change the frames every frame, as the MMC5's PCM does
// while it moves. A chip moving by its own clock is next looked at on the
// next frame ChipRuns takes its views at.
uint64_t QuietUntil(const Machine& m) {
  const ConsoleVoices& c = m.sound.console_voices;
  if (c.dpcm_direct_writes != 0 || c.dpcm_reference != m.sound.console.dmc.level || c.triangle_release != 0) {
    return 0;
  }
  // A recording plays on after its sample.
  if (m.sound.registers.dpcm.recording >= 0) return 0;
  const uint64_t until = ConsoleQuietUntil(m);
  if (until == 0 || m.sound.chips.named == 0) return until;
  if (!PcmSettled(m.sound)) return 0;
  if (!m.sound.chips.Moving()) return until;
  const uint64_t next_view = (m.pass.song_frames / kChipClockFrames + 1) * kChipClockFrames;
  return std::min(until, FrameStartCycle(m.sound.console.Region(), next_view));
}

// The console's voices that play slots. Each renders in runs of frames over
// which its own inputs stay the same, so that a change of one voice (a
// decaying envelope's step, a pulse's vibrato) cuts no other voice's run: a
// run split anywhere renders the same frames
// (SoundRenderTest.RunsAndSingleFramesMatchTheReference), and taking the
// unchanged voices' inputs again leaves their records as they are. (The
// chips' voices render in runs of their own: ChipRuns.)
class SlotRuns {
 public:
  SlotRuns(SoundState& sound, int16_t (&values)[kVoiceCount][kStretchFrames], bool (&heard)[kVoiceCount])
      : sound_(sound), values_(values), heard_(heard) {}

  // Renders the runs of the voices in `voices` (mute bits) up to frame `to`;
  // the next run of each starts there. A fading triangle's last frame is
  // taken at its gain, `release` frames into the fade.
  void End(uint32_t voices, uint32_t to, bool releasing) {
    for (Voice voice : kSlotVoices) {
      const auto v = static_cast<uint8_t>(voice);
      if ((voices & VoiceBit(voice)) == 0) continue;
      const uint32_t from = starts_[v];
      starts_[v] = to;
      if (to <= from) continue;
      const bool gained = voice == Voice::kTriangle && releasing;
      if (sound_.recorder != nullptr) {
        RecordVoiceRun(sound_, voice, to - from, gained,
                       gained ? TriangleReleaseGain(sound_.console_voices.triangle_release + 1) : 1.0);
        continue;
      }
      if (VoiceFrames(sound_, voice, values_[v] + from, to - from)) {
        heard_[v] = true;
      } else {
        std::fill(values_[v] + from, values_[v] + to, int16_t{0});
      }
      if (gained) {
        values_[v][to - 1] = static_cast<int16_t>(
            values_[v][to - 1] * TriangleReleaseGain(sound_.console_voices.triangle_release + 1));
      }
    }
  }

  static constexpr Voice kSlotVoices[] = {Voice::kPulse1, Voice::kPulse2, Voice::kTriangle, Voice::kNoise};
  static constexpr uint32_t kAll = VoiceBit(Voice::kPulse1) | VoiceBit(Voice::kPulse2) |
                                   VoiceBit(Voice::kTriangle) | VoiceBit(Voice::kNoise);

 private:
  SoundState& sound_;
  int16_t (&values_)[kVoiceCount][kStretchFrames];
  bool (&heard_)[kVoiceCount];
  uint32_t starts_[kConsoleVoiceCount] = {};
};

}  // namespace

ConsoleRegion RegionOfHeader(const uint8_t* header) {
  return (header[kNsfVideo] & 3) == 1 ? ConsoleRegion::kPal : ConsoleRegion::kNtsc;
}

void StartConsoleSong(Machine& m, uint8_t song, uint8_t nsf2_flags) {
  const ConsoleRegion region = RegionOfHeader(m.memory.image.header);
  m.sound.console = StartConsoleSound(region);
  m.sound.console_voices = ConsoleVoices{};
  m.sound.registers.dpcm = DpcmVoice{1, 0, -1, 0.0f, 0.0f};
  m.sound.chips = ExpansionChips{};
  m.sound.chips.named = m.memory.image.header[kNsfExpansion] & kAllChipBits;
  m.sound.chip_voices = ChipVoices{};
  m.memory.irq_timer = Nsf2Timer{};
  ClearRam(m.memory);
  if (m.sound.chips.Has(ExpansionChip::kFds)) LoadFdsImage(m.memory);
  CpuReset(m.cpu, m.Bus());
  // As after a console's reset: interrupts disabled until the tune allows them.
  m.cpu.p |= kFlagI;
  m.cpu.x = region == ConsoleRegion::kPal ? 1 : 0;
  m.cpu.y = (nsf2_flags & kNsf2NonReturningInit) != 0 ? 0x80 : 0;
  m.memory.stub[1] = song;
  m.cpu.pc = kInitEntry;
  m.sound.console_time = 0;
  ConsoleClock& k = m.pass.console;
  k = ConsoleClock{};
  k.routine = ConsoleClock::Routine::kInit;
  k.init_calls = 1;
  k.nsf2_flags = nsf2_flags;
  k.next_tick = TickCycle(m.pass.play_period, ConstantsOf(region).cpu_hz, 1);
}

void RunConsoleUntil(Machine& m, uint64_t until) { ConsoleRun(m).Until(until); }

uint64_t ConsoleQuietUntil(const Machine& m) {
  // No routine runs and no IRQ can reach the CPU, so the next play call or
  // sequencer clock is the next thing to happen; a DMC playing changes its
  // level as it goes.
  const ConsoleClock& k = m.pass.console;
  const ConsoleSound& unit = m.sound.console;
  if (k.routine != Routine::kNone || k.tick_pending || unit.dmc.Playing()) return 0;
  if ((k.nsf2_flags & kNsf2Irq) != 0 && (m.cpu.p & kFlagI) == 0) return 0;
  return std::min(k.next_tick, unit.now + unit.sequencer.UntilNextEvent());
}

void RenderConsoleFrames(Machine& m, OutputRing& ring, uint32_t count) {
  SoundState& sound = m.sound;
  const ConsoleRegion region = sound.console.Region();
  const uint32_t cpu_hz = ConstantsOf(region).cpu_hz;
  int16_t values[kVoiceCount][kStretchFrames];
  bool heard[kVoiceCount] = {};
  ChipRuns chip_runs(sound, values, heard);
  const uint8_t dpcm = static_cast<uint8_t>(Voice::kDpcm);
  const uint64_t first = m.pass.song_frames, rendered = m.pass.frames_rendered;
  // Frame starts one after another: floor(f x clock / 44100), kept as a
  // quotient and a remainder.
  uint64_t start = FrameStartCycle(region, first);
  uint64_t remainder = (first * cpu_hz) % kOutputRate;
  ConsoleVoiceInputs inputs_of_runs{};
  const bool chips = sound.chips.named != 0;
  uint32_t changes_of_run = 0;
  SlotRuns slot_runs(sound, values, heard);
  // A fading triangle renders a frame at a time, each at its gain.
  bool releasing = false;
  for (uint32_t i = 0; i < count; ++i) {
    // Whatever the CPU does before a frame's start is heard from that frame
    // on; an observer told of a play call, or a trace, sees that frame.
    m.pass.song_frames = first + i;
    m.pass.frames_rendered = rendered + i;
    RunConsoleUntil(m, start);
    values[dpcm][i] = NextDpcmFrame(sound);
    heard[dpcm] = heard[dpcm] || values[dpcm][i] != 0;
    if (chips) {
      sound.chips.AdvanceTo(start);
      chip_runs.AtFrame(i, first + i);
    }
    // The views can only differ once the unit has changed.
    const bool changed = i == 0 || sound.console.changes != changes_of_run;
    if (changed || releasing) {
      const ConsoleVoiceInputs inputs = ReadConsoleVoices(sound);
      uint32_t ended = i == 0 ? SlotRuns::kAll : ChangedConsoleVoices(inputs, inputs_of_runs);
      if (releasing) ended |= VoiceBit(Voice::kTriangle);
      if (ended != 0) {
        slot_runs.End(ended, i, releasing);
        TakeConsoleVoices(sound, inputs);
        inputs_of_runs = inputs;
      }
      changes_of_run = sound.console.changes;
    }
    releasing = sound.console_voices.triangle_release > 0;
    if (releasing) --sound.console_voices.triangle_release;
    remainder += cpu_hz;
    start += remainder / kOutputRate;
    remainder %= kOutputRate;
    // Quiet frames: the same as taking each on its own (a frame in which no
    // instruction runs and nothing falls due leaves every input as it was
    // and the DPCM voice at 0); ConsoleFrames.QuietStretchesRenderAsFrameByFrame
    // proves it.
    const uint64_t quiet = releasing ? 0 : QuietUntil(m);
    if (start < quiet && i + 1 < count) {
      // Frames up to FrameOfCycle(quiet) - 1 start before it.
      const uint64_t quiet_frame = FrameOfCycle(region, quiet) - first;
      const auto last = static_cast<uint32_t>(std::min<uint64_t>(count - 1, quiet_frame - 1));
      std::fill(values[dpcm] + i + 1, values[dpcm] + last + 1, int16_t{0});
      chip_runs.Quiet(i, last);
      const uint64_t last_start = FrameStartCycle(region, first + last);
      start = FrameStartCycle(region, first + last + 1);
      remainder = ((first + last + 1) * cpu_hz) % kOutputRate;
      ConsoleVoices& c = sound.console_voices;
      c.dpcm_idle_frames = std::min(kDpcmIdleFrames, c.dpcm_idle_frames + (last - i));
      m.pass.song_frames = first + last;
      m.pass.frames_rendered = rendered + last;
      RunConsoleUntil(m, last_start);
      sound.console.MarkDmcLevelAt(last_start);
      i = last;
    }
  }
  slot_runs.End(SlotRuns::kAll, count, releasing);
  chip_runs.Finish(count);
  m.pass.song_frames = first;
  m.pass.frames_rendered = rendered;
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
         sound.console_voices.dpcm_idle_frames >= kDpcmIdleFrames && ChipVoicesSilent(sound);
}

}  // namespace chiptape
