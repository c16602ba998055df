// The console's whole sound unit as one value: both pulses, the triangle, the
// noise, the DMC and the frame sequencer, moved by register writes and by CPU
// cycles. A copy is a snapshot of a running tune. Sampled voices read what
// each voice is doing through the *Now views.
#pragma once

#include <cstdint>

#include "console/byte_reader.h"
#include "console/console_dmc.h"
#include "console/console_region.h"
#include "console/console_units.h"
#include "console/frame_sequencer.h"

namespace chiptape {

// What a sampled pulse voice needs. Sounding: enabled, length counter above 0
// and not muted by the sweep; the loudness may still be 0.
struct PulseView {
  bool sounding;
  uint8_t loudness;  // 0-15: the envelope's decay level or the constant volume
  uint16_t period;   // t, as the sweep has left it
  uint8_t duty;      // 0-3
  uint32_t note_ons;
};

// The lowest period t the triangle sounds at: t 0 and 1 step at ultrasonic
// rates, which the console's filters turn into a constant level.
constexpr uint16_t kTriangleLowestPeriod = 2;

// Sounding: linear and length counters above 0 and t >= kTriangleLowestPeriod.
struct TriangleView {
  bool sounding;
  uint16_t period;
  uint32_t note_ons;
};

// Sounding: length counter above 0 (which implies enabled).
struct NoiseView {
  bool sounding;
  uint8_t loudness;
  bool short_mode;
  uint8_t period_index;
  uint32_t period_cycles;  // the region's timer period for period_index
  uint32_t note_ons;
};

struct DmcView {
  uint8_t level;      // 0-127, heard at all times
  double level_mean;  // over the cycles since MarkDmcLevel
  bool playing;       // Dmc::Playing
  uint32_t starts;    // sample starts: $4015 writes that started one, and a loop's restarts
  DmcSampleStart last_start;
};

struct ConsolePulse {
  Envelope envelope;
  LengthCounter length;
  Sweep sweep;
  uint16_t period = 0;  // t, 11 bits
  uint8_t duty = 0;
  uint32_t note_ons = 0;  // fourth-register writes
  bool operator==(const ConsolePulse&) const = default;
};

struct ConsoleTriangle {
  LinearCounter linear;
  LengthCounter length;
  uint16_t period = 0;
  uint32_t note_ons = 0;
  bool operator==(const ConsoleTriangle&) const = default;
};

struct ConsoleNoise {
  Envelope envelope;
  LengthCounter length;
  NoiseTimer timer;
  uint32_t note_ons = 0;
  bool operator==(const ConsoleNoise&) const = default;
};

// Pulse 1 at power-up: its sweep negates in ones' complement.
constexpr ConsolePulse Pulse1PowerUp() {
  ConsolePulse pulse;
  pulse.sweep.ones_complement = true;
  return pulse;
}

// $4015 read bit 5 is not driven by the unit: ReadStatus returns it 0, and
// the caller ORs in (open_bus & kStatusOpenBusBit) from its own bus.
inline constexpr uint8_t kStatusOpenBusBit = 0x20;

// A default value is the NTSC power-up state; StartConsoleSound gives the
// state a tune starts in.
struct ConsoleSound {
  uint64_t now = 0;  // CPU cycles since start-up
  // Counts every register write and every quarter- or half-frame clock: what
  // the voices' views show can change only when it moves on.
  uint32_t changes = 0;
  // A mark for the DMC level's mean set at a cycle the unit has not reached
  // (0 when none waits): Advance places it when it passes that cycle.
  uint64_t level_mark_at = 0;
  ConsolePulse pulse1 = Pulse1PowerUp();
  ConsolePulse pulse2;
  ConsoleTriangle triangle;
  ConsoleNoise noise;
  Dmc dmc;
  FrameSequencer sequencer;
  // The cycle of the DMC's last sample start ($4015's or a loop's).
  uint64_t dmc_start_cycle = 0;

  ConsoleRegion Region() const { return sequencer.region; }

  // A CPU write at the current time to $4000-$4013, $4015 or $4017, with all
  // its effects: fourth-register note-ons, $4015's enables and DMC start
  // (which may fetch through read_byte at once), $4017's reset and clocks.
  // $4009 and $400D are taken and change nothing; false, and nothing
  // changes, for any other address.
  bool Write(uint16_t address, uint8_t value, ByteReader read_byte);
  // A CPU read of $4015: bits 0-3 length counters above 0, bit 4 DMC bytes
  // remaining, bit 6 the frame IRQ flag (cleared by this read), bit 7 the
  // DMC IRQ flag; bit 5 is 0 (see kStatusOpenBusBit).
  uint8_t ReadStatus();
  // $4015 as ReadStatus would return it, without clearing anything.
  uint8_t PeekStatus() const;
  // Moves time on by cycles, performing every sequencer event and every DMC
  // clock and fetch at its own cycle, in order (the sequencer's first where
  // both fall on one cycle). While read_byte runs, `now` is the fetch's cycle.
  void Advance(uint64_t cycles, ByteReader read_byte);
  // The IRQ line: the frame or the DMC IRQ flag is set.
  bool Irq() const { return sequencer.irq_flag || dmc.irq_flag; }

  PulseView Pulse1Now() const { return PulseOf(pulse1); }
  PulseView Pulse2Now() const { return PulseOf(pulse2); }
  TriangleView TriangleNow() const;
  NoiseView NoiseNow() const;
  DmcView DmcNow() const;
  // Starts the stretch DmcNow().level_mean averages over.
  void MarkDmcLevel() { dmc.MarkLevel(); }
  // Starts that stretch at cycle `at` (not before now): at once, or when
  // Advance reaches it, so a caller that lets the unit lag behind the CPU
  // while nothing in it moves still averages over the right cycles.
  void MarkDmcLevelAt(uint64_t at);
  // The level's mean from the mark to cycle `at` (not before now), counting
  // the cycles the unit has not reached yet at the level it holds: exact
  // while the DMC plays no sample, since then only a write moves the level
  // and a write brings the unit to its cycle first.
  double DmcLevelMeanTo(uint64_t at) const;

  bool operator==(const ConsoleSound&) const = default;

 private:
  // Advance without the level's mark.
  void Run(uint64_t cycles, ByteReader read_byte);
  static PulseView PulseOf(const ConsolePulse& pulse);
  void Clock(FrameClocks clocks);
};

// The state as an NSF is loaded in region: power-up, then $00 to
// $4000-$4013, $00 and $0F to $4015 and $40 to $4017, at time 0, with the
// note-on and sample-start counts at 0.
ConsoleSound StartConsoleSound(ConsoleRegion region);

}  // namespace chiptape
