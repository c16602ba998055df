// The register map onto the units, and time as the sequencer's events and
// the DMC's clocks interleaved by cycle.
#include "console/console_sound.h"

#include <algorithm>

namespace chiptape {

namespace {

// Register writes are decoded onto the voices here, and elapsed CPU cycles are cut into steps that
// end at a sequencer event or a DMC clock. A write acts at `now`, so a caller first brings the
// unit to the write's cycle with Advance. Advance splits its stretch where a waiting level mark
// needs it and leaves the moving to Run. Clocks from Run and from a $4017 write both go through
// Clock, which steps envelopes, counters and sweeps; the view functions only read the state left
// behind.
void WriteVolume(Envelope& envelope, LengthCounter& length, uint8_t value) {
  envelope.SetRegister(value);
  length.halt = (value & 0x20) != 0;
}

void WritePeriodLow(uint16_t& period, uint8_t value) {
  period = static_cast<uint16_t>((period & 0x700) | value);
}

// The fourth register's period bits and length load, shared by the pulses and the triangle.
void WritePeriodHigh(uint16_t& period, LengthCounter& length, uint8_t value) {
  // Value $0A over a low byte of $FD gives period $2FD, and its upper bits, 1, pick length entry
  // 1, which is 254.
  period = static_cast<uint16_t>((period & 0xFF) | ((value & 7) << 8));
  length.Load(value >> 3);
}

bool WritePulse(ConsolePulse& pulse, uint16_t reg, uint8_t value) {
  switch (reg) {
    case 0:
      pulse.duty = value >> 6;
      WriteVolume(pulse.envelope, pulse.length, value);
      break;
    case 1:
      pulse.sweep.SetRegister(value);
      break;
    case 2:
      WritePeriodLow(pulse.period, value);
      break;
    default:
      WritePeriodHigh(pulse.period, pulse.length, value);
      pulse.envelope.Restart();
      // Counted even when the voice is disabled and its length load was refused.
      ++pulse.note_ons;
      break;
  }
  return true;
}

}  // namespace

bool ConsoleSound::Write(uint16_t address, uint8_t value, ByteReader read_byte) {
  ++changes;
  switch (address) {
    case 0x4000: case 0x4001: case 0x4002: case 0x4003:
      return WritePulse(pulse1, address & 3, value);
    case 0x4004: case 0x4005: case 0x4006: case 0x4007:
      return WritePulse(pulse2, address & 3, value);
    case 0x4008:
      triangle.linear.SetRegister(value);
      triangle.length.halt = (value & 0x80) != 0;
      return true;
    case 0x400A:
      WritePeriodLow(triangle.period, value);
      return true;
    case 0x400B:
      WritePeriodHigh(triangle.period, triangle.length, value);
      triangle.linear.Restart();
      ++triangle.note_ons;
      return true;
    case 0x400C:
      WriteVolume(noise.envelope, noise.length, value);
      return true;
    case 0x400E:
      noise.timer.SetRegister(value);
      return true;
    case 0x400F:
      noise.length.Load(value >> 3);
      noise.envelope.Restart();
      ++noise.note_ons;
      return true;
    case 0x4009: case 0x400D:
      return true;
    case 0x4010:
      dmc.WriteControl(value);
      return true;
    case 0x4011:
      dmc.WriteLevel(value);
      return true;
    case 0x4012:
      dmc.WriteAddress(value);
      return true;
    case 0x4013:
      dmc.WriteLength(value);
      return true;
    case 0x4015: {
      pulse1.length.SetEnabled(value & 0x01);
      pulse2.length.SetEnabled(value & 0x02);
      triangle.length.SetEnabled(value & 0x04);
      noise.length.SetEnabled(value & 0x08);
      const uint32_t starts = dmc.starts;
      dmc.WriteEnable(value & 0x10, read_byte);
      // Only a changed start count shows that this write began a sample, so the old cycle stays
      // otherwise.
      if (dmc.starts != starts) dmc_start_cycle = now;
      return true;
    }
    case 0x4017:
      // $80 selects 5-step mode, whose immediate clocks move `changes` a second time; $00 or $40
      // returns no clocks.
      Clock(sequencer.Write(value));
      return true;
    default:
      return false;
  }
}

uint8_t ConsoleSound::PeekStatus() const {
  uint8_t status = 0;
  if (pulse1.length.value > 0) status |= 0x01;
  if (pulse2.length.value > 0) status |= 0x02;
  if (triangle.length.value > 0) status |= 0x04;
  if (noise.length.value > 0) status |= 0x08;
  if (dmc.Fetching()) status |= 0x10;
  if (sequencer.irq_flag) status |= 0x40;
  if (dmc.irq_flag) status |= 0x80;
  return status;
}

uint8_t ConsoleSound::ReadStatus() {
  // Taken before the clear, so the read that acknowledges the frame IRQ still reports it. The DMC
  // flag is left as it is.
  const uint8_t status = PeekStatus();
  sequencer.irq_flag = false;
  return status;
}

void ConsoleSound::Advance(uint64_t cycles, ByteReader read_byte) {
  // The first test keeps the subtraction from wrapping and rejects the 0 of no mark. With now 100
  // and a mark at 150, 50 cycles reach it and 49 leave it waiting.
  if (level_mark_at > now && cycles >= level_mark_at - now) {
    const uint64_t mark = level_mark_at;
    level_mark_at = 0;
    if (!dmc.Playing()) {
      // Nothing moves the level within the stretch: the sums from the mark
      // on are the level held over the cycles past it.
      Run(cycles, read_byte);
      // Run has moved `now` already: from 100, 50 cycles with a mark at 130 leave 20 past it, and
      // level 64 gives a sum of 1280.
      dmc.cycles_since_mark = now - mark;
      dmc.level_sum = uint64_t{dmc.level} * dmc.cycles_since_mark;
      return;
    }
    // A playing sample can change the level on the way, so the mark has to be placed between two
    // runs.
    const uint64_t before_mark = mark - now;
    Run(before_mark, read_byte);
    dmc.MarkLevel();
    cycles -= before_mark;
  }
  Run(cycles, read_byte);
}

void ConsoleSound::Run(uint64_t cycles, ByteReader read_byte) {
  // The common case, no clock of the sequencer and no sample within: the
  // same as the loop's one step.
  if (cycles < sequencer.UntilNextEvent() && !dmc.Playing()) {
    now += cycles;
    sequencer.count += static_cast<uint32_t>(cycles);
    dmc.Skip(cycles);
    return;
  }
  while (cycles > 0) {
    // A DMC with nothing to play is moved over a whole step at once.
    const bool idle = !dmc.Playing();
    // The nearest limit wins: 1000 cycles left, an event in 300 and a DMC clock in 54 give a step
    // of 54. sequencer.Run performs one event per call, so a step must not pass one.
    const auto step = static_cast<uint32_t>(
        std::min<uint64_t>({cycles, sequencer.UntilNextEvent(), idle ? cycles : dmc.UntilClock()}));
    // Moved before the units run, so a fetch or a sample start within this step sees the cycle the
    // step ends on.
    now += step;
    cycles -= step;
    Clock(sequencer.Run(step));
    if (idle) {
      dmc.Skip(step);
    } else {
      const uint32_t starts = dmc.starts;
      dmc.Run(step, read_byte);
      if (dmc.starts != starts) dmc_start_cycle = now;
    }
  }
}

void ConsoleSound::MarkDmcLevelAt(uint64_t at) {
  if (at <= now) {
    // Dropped so that Advance cannot place an older waiting mark later and restart the stretch.
    level_mark_at = 0;
    dmc.MarkLevel();
  } else {
    level_mark_at = at;
  }
}

double ConsoleSound::DmcLevelMeanTo(uint64_t at) const {
  // While a mark still waits its stretch has no cycles, so the held level stands in for the mean.
  if (level_mark_at > now || at <= now) return level_mark_at > now ? dmc.level : dmc.LevelMean();
  const uint64_t ahead = at - now;
  // A sum of 1000 over 20 cycles, extended by 20 at level 20, gives 1400 / 40 = 35. `ahead` is at
  // least 1 here, so the divisor is never 0.
  return static_cast<double>(dmc.level_sum + uint64_t{dmc.level} * ahead) /
         static_cast<double>(dmc.cycles_since_mark + ahead);
}

void ConsoleSound::Clock(FrameClocks clocks) {
  if (clocks.quarter || clocks.half) ++changes;
  if (clocks.quarter) {
    pulse1.envelope.ClockQuarter();
    pulse2.envelope.ClockQuarter();
    noise.envelope.ClockQuarter();
    triangle.linear.ClockQuarter();
  }
  if (clocks.half) {
    pulse1.length.ClockHalf();
    pulse2.length.ClockHalf();
    triangle.length.ClockHalf();
    noise.length.ClockHalf();
    // The sweep rewrites the pulse's period in place, so later low or high register writes replace
    // bits of the swept value.
    pulse1.sweep.ClockHalf(pulse1.period);
    pulse2.sweep.ClockHalf(pulse2.period);
  }
}

PulseView ConsoleSound::PulseOf(const ConsolePulse& pulse) {
  // With shift 0 and no negate the target is twice the period, so period $400 is silent even with
  // the sweep off.
  const bool sounding = pulse.length.enabled && pulse.length.value > 0 && !pulse.sweep.Mutes(pulse.period);
  return {sounding, pulse.envelope.Volume(), pulse.period, pulse.duty, pulse.note_ons};
}

TriangleView ConsoleSound::TriangleNow() const {
  const bool sounding = triangle.linear.value > 0 && triangle.length.value > 0 && triangle.period >= kTriangleLowestPeriod;
  return {sounding, triangle.period, triangle.note_ons};
}

NoiseView ConsoleSound::NoiseNow() const {
  return {noise.length.value > 0,  noise.envelope.Volume(),
          noise.timer.short_mode,  noise.timer.period_index,
          noise.timer.PeriodCycles(Region()), noise.note_ons};
}

DmcView ConsoleSound::DmcNow() const {
  return {dmc.level, dmc.LevelMean(), dmc.Playing(), dmc.starts, dmc.last_start};
}

ConsoleSound StartConsoleSound(ConsoleRegion region) {
  ConsoleSound sound;
  sound.sequencer.region = region;
  sound.dmc = Dmc::PowerUp(region);
  // None of these writes starts a sample, so nothing is read.
  const auto no_memory = [](uint16_t) -> uint8_t { return 0; };
  // Length loads are refused here because the voices are still disabled, so enabling them below
  // leaves each length counter at 0.
  for (uint16_t address = 0x4000; address <= 0x4013; ++address) sound.Write(address, 0x00, no_memory);
  sound.Write(0x4015, 0x00, no_memory);
  sound.Write(0x4015, 0x0F, no_memory);
  sound.Write(0x4017, 0x40, no_memory);
  // The loop's fourth-register writes counted as note-ons; `changes` keeps its 23 writes.
  sound.pulse1.note_ons = sound.pulse2.note_ons = 0;
  sound.triangle.note_ons = sound.noise.note_ons = 0;
  return sound;
}

}  // namespace chiptape
