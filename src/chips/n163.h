// Namco 163 sound: up to eight wavetable channels whose waves and registers
// share 128 bytes of RAM behind an address port, as a value holding the RAM
// and the port, with each channel read as a voice and its wave read from RAM.
#pragma once

#include <array>
#include <cstdint>

#include "chips/chip_voice.h"

namespace chiptape {

// CPU cycles the chip spends on one channel before moving to the next.
inline constexpr uint32_t kN163UpdateCycles = 15;

// A channel's wave: length 4-256 samples of 4 bits (0-15, centre 8).
struct N163Wave {
  uint32_t length = 0;
  std::array<uint8_t, 256> samples{};
};

// Voice() numbers 0-7 are channels 1-8 (registers at $40 + 8 n). level: V
// (0-15); amplitude: V / 15 over the channels enabled, each heard a share of
// the time; timbre: the wave's revision, up by one whenever a write changes
// a sample of it, its length or its start (read it with Wave()).
struct N163Chip {
  static constexpr int kVoices = 8;

  std::array<uint8_t, 128> ram{};
  uint8_t address = 0;  // $F800: bit 7 auto-increment, bits 0-6 the RAM address
  std::array<uint32_t, kVoices> note_ons{};
  std::array<uint32_t, kVoices> wave_revisions{};

  // Writes: $4800 (data) and $F800 (address). Reads: $4800.
  static constexpr bool DecodesWrite(uint16_t a) { return a == 0x4800 || a == 0xF800; }
  static constexpr bool DecodesRead(uint16_t a) { return a == 0x4800; }

  // $F800 sets the address; $4800 writes the addressed byte, then moves the
  // address on (auto-increment, stopping at $7F). A note-on where a channel
  // starts to sound or has its phase written while it sounds.
  void Write(uint16_t address, uint8_t value);
  // $4800: the addressed byte, moving the address on as a write does; 0 for
  // any other address.
  uint8_t Read(uint16_t address);

  // The voice at this instant, as above, with the region's pitch; a default
  // ChipVoice for a number outside 0-7.
  ChipVoice Voice(int voice, ConsoleRegion region) const;

  // How many channels run (1-8): the last 1-8 of them, from channel 8 down.
  uint32_t ChannelCount() const;
  bool Enabled(int voice) const;
  uint32_t Frequency(int voice) const;   // F, 18 bits
  uint32_t WaveLength(int voice) const;  // in samples
  uint32_t WaveStart(int voice) const;   // the first sample, in 4-bit samples
  N163Wave Wave(int voice) const;
  // How often each running channel is updated, in Hz: C / (15 N).
  double UpdateHz(ConsoleRegion region) const;

  bool operator==(const N163Chip&) const = default;

 private:
  // The byte a $4800 access reaches, moving the address on after it.
  uint32_t Access();
  bool Sounds(int voice) const;
  bool WaveHolds(int voice, uint32_t byte) const;
};

// A sample's value, -1 to 1 with no DC.
constexpr double N163SampleLevel(uint8_t sample) { return (sample - 7.5) / 7.5; }

}  // namespace chiptape
