// The Famicom Disk System's sound: one 64-step wavetable voice with a volume
// envelope and a modulation unit that bends its pitch, as a value holding the
// wave RAM, the modulation table, the registers and the units' counters, run
// in CPU cycles.
#pragma once

#include <array>
#include <cstdint>

#include "chips/chip_voice.h"

namespace chiptape {

// The bits a read of the chip drives; bits 6-7 are the bus's (open bus).
inline constexpr uint8_t kFdsReadBits = 0x3F;

// Voice 0 only. level: the volume gain 0-63 (above 32 sounds as 32);
// amplitude: min(gain, 32) / 32 times the master volume; hz: the modulated
// pitch at this instant; timbre: the wave's revision, up by one each time a
// rewrite of the wave RAM ends (read the samples from wave).
struct FdsChip {
  static constexpr int kVoices = 1;
  static constexpr int kWaveSteps = 64;

  std::array<uint8_t, kWaveSteps> wave{};  // 6-bit steps
  std::array<uint8_t, 32> mod_table{};     // 3-bit entries, each used at two positions
  // The registers as last written.
  uint8_t volume_control = 0;      // $4080
  uint8_t pitch_low = 0;           // $4082
  uint8_t pitch_high = 0;          // $4083: halt, envelopes off, pitch bits 8-11
  uint8_t mod_control = 0;         // $4084
  uint8_t mod_frequency_low = 0;   // $4086
  uint8_t mod_frequency_high = 0;  // $4087: halt, step every tick, bits 8-11
  uint8_t master = 0;              // $4089: wave RAM writable, master volume
  uint8_t envelope_speed = 0xE8;   // $408A, as the BIOS leaves it
  // The units.
  uint8_t volume_gain = 0;     // 0-63
  uint8_t mod_gain = 0;        // 0-63
  int8_t mod_counter = 0;      // -64 to 63
  uint8_t mod_position = 0;    // 0-63 in the table
  uint16_t mod_fraction = 0;   // 12 bits, carries step the table
  uint8_t tick_cycles = 0;     // cycles since the last 16-cycle tick
  uint32_t volume_cycles = 0;  // cycles the volume envelope has counted toward its next step
  uint32_t mod_cycles = 0;     // the same for the modulation envelope
  // The wave accumulator's running total, 2^24 to a pass of the wave.
  uint64_t wave_phase = 0;
  uint32_t note_ons = 0;
  uint32_t wave_revision = 0;

  // Writes: $4040-$4080 and $4082-$408A. Reads: $4040-$407F, $4090, $4092.
  static constexpr bool DecodesWrite(uint16_t address) {
    return (address >= 0x4040 && address <= 0x4080) || (address >= 0x4082 && address <= 0x408A);
  }
  static constexpr bool DecodesRead(uint16_t address) {
    return (address >= 0x4040 && address <= 0x407F) || address == 0x4090 || address == 0x4092;
  }

  // Takes a write to an address DecodesWrite accepts (others change nothing);
  // counts a note-on where the wave's halt is released or the voice starts to sound.
  void Write(uint16_t address, uint8_t value);
  // The wave step, the volume gain ($4090) or the modulation gain ($4092),
  // in kFdsReadBits; 0 for an address DecodesRead refuses.
  uint8_t Read(uint16_t address) const;

  // Runs the envelopes, the modulation unit and the wave accumulator for
  // cycles CPU cycles; Advance(a) then Advance(b) equals Advance(a + b).
  void Advance(uint32_t cycles);

  // The voice at this instant, as above, with the region's pitch; a default
  // ChipVoice for a number other than 0.
  ChipVoice Voice(int voice, ConsoleRegion region) const;

  uint32_t Pitch() const;         // p, 12 bits
  uint32_t ModFrequency() const;  // m, 12 bits
  // The factor k the modulation applies (64 leaves the pitch alone), from
  // the counter and the modulation gain.
  uint32_t ModFactor() const;
  // What the wave accumulator gains each tick: (p k) mod 2^20.
  uint32_t WaveStep() const;
  // The rate the modulation table steps at, in Hz (0 while halted or m = 0).
  double ModStepHz(ConsoleRegion region) const;

  bool operator==(const FdsChip&) const = default;

 private:
  bool Sounds() const;
  void Tick();
  void StepModTable();
};

// A wave step's value as a sample, -1 to 1 with no DC.
constexpr double FdsSampleLevel(uint8_t step) { return (step - 31.5) / 31.5; }

// The mean frequency over a stretch in which the wave accumulator gained
// phase in cycles CPU cycles.
double FdsMeanHz(uint64_t phase, uint64_t cycles, ConsoleRegion region);

}  // namespace chiptape
