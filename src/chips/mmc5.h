// Nintendo MMC5 sound: two console-like pulses without sweep, clocked by the
// chip's own 240 Hz divider, and an 8-bit PCM level; with the chip's 1 KB of
// RAM, its multiplier and its status, which tunes read back.
#pragma once

#include <array>
#include <cstdint>

#include "chips/chip_voice.h"
#include "console/console_units.h"

namespace chiptape {

// CPU cycles between the clocks of the pulses' envelopes and length
// counters (C / 7424: 241.08 Hz NTSC).
inline constexpr uint32_t kMmc5ClockCycles = 7424;

// The console pulse's envelope and length counter serve the MMC5's as they
// are: the chip clocks both at once, from its own divider.
struct Mmc5Pulse {
  uint8_t control = 0;      // $5000 / $5004: duty, halt and loop, constant volume, V
  uint8_t period_low = 0;   // $5002 / $5006
  uint8_t period_high = 0;  // $5003 / $5007: length index, period bits 8-10
  Envelope envelope;
  LengthCounter length;  // enabled by $5015, halted by control's bit 5
  uint32_t note_ons = 0;

  bool operator==(const Mmc5Pulse&) const = default;
};

// Voice() numbers 0 and 1 are the pulses, kMmc5Pcm the PCM level.
// Pulses: level the volume now (0-15), timbre the duty in sixteenths (2, 4,
// 8, 12), a note-on at each fourth-register write. PCM: a level stream, not
// notes: level 0-255, amplitude level / 255, sounding while not 0, no pitch.
inline constexpr int kMmc5Pcm = 2;

struct Mmc5Chip {
  static constexpr int kVoices = 3;
  static constexpr uint16_t kRamStart = 0x5C00;
  static constexpr uint16_t kRamEnd = 0x5FF5;  // the NSF bank registers lie above

  std::array<Mmc5Pulse, 2> pulses{};
  uint8_t enables = 0;              // $5015 as written
  uint8_t pcm_control = 0;          // $5010: IRQ enable, read mode
  uint8_t pcm_level = 0;            // $5011
  bool pcm_irq = false;             // set by a $5011 write of 0
  uint8_t multiplicand = 0;         // $5205
  uint8_t multiplier = 0;           // $5206
  std::array<uint8_t, 1024> ram{};  // $5C00-$5FFF
  uint32_t clock_cycles = 0;        // counted toward the next 240 Hz clock

  // Writes: $5000-$5007, $5010, $5011, $5015, $5205, $5206, $5C00-$5FF5.
  static constexpr bool DecodesWrite(uint16_t address) {
    return (address >= 0x5000 && address <= 0x5007) || address == 0x5010 || address == 0x5011 ||
           address == 0x5015 || address == 0x5205 || address == 0x5206 ||
           (address >= kRamStart && address <= kRamEnd);
  }
  // Reads: $5010, $5015, $5205, $5206, $5C00-$5FF5.
  static constexpr bool DecodesRead(uint16_t address) {
    return address == 0x5010 || address == 0x5015 || address == 0x5205 || address == 0x5206 ||
           (address >= kRamStart && address <= kRamEnd);
  }

  // Takes a write to an address DecodesWrite accepts (others change nothing).
  void Write(uint16_t address, uint8_t value);
  // $5010: bit 7 the PCM IRQ flag while its IRQ is enabled, and the read
  // clears the flag; $5015: bit n set while pulse n + 1's length counter runs;
  // $5205 / $5206: the product's low / high byte; RAM. 0 for other addresses.
  uint8_t Read(uint16_t address);
  // The chip's IRQ line: the PCM IRQ flag while its IRQ is enabled.
  bool Irq() const;

  // Runs the 240 Hz clock for cycles CPU cycles; Advance(a) then Advance(b)
  // equals Advance(a + b).
  void Advance(uint32_t cycles);

  // The voice at this instant, as above, with the region's pitch; a default
  // ChipVoice for a number outside 0-2.
  ChipVoice Voice(int voice, ConsoleRegion region) const;

  // A pulse's 11-bit period.
  uint32_t Period(int pulse) const;

  bool operator==(const Mmc5Chip&) const = default;
};

}  // namespace chiptape
