// Konami VRC7 sound: six two-operator FM channels behind a select and a data
// port, as a value holding the custom patch and the channel registers, with
// each channel read as a voice (its key, attenuation, pitch and instrument).
#pragma once

#include <array>
#include <cstdint>

#include "chips/chip_voice.h"
#include "chips/vrc7_patches.h"

namespace chiptape {

// The chip's own resonator, 3,579,545 Hz, over the 72 clocks it spends on
// each channel: the same in both regions.
inline constexpr double kVrc7ChannelHz = 3579545.0 / 72.0;

// A channel's frequency F for fnum (0-511) and block (0-7).
double Vrc7Hz(uint32_t fnum, uint32_t block);

// The amplitude of attenuation v (0-15, 3 dB a step; 15 is -45 dB, never silent).
double Vrc7VolumeGain(uint32_t v);

// The note's fundamental as a multiple of the channel's frequency F: the
// greatest common divisor of the two operators' multipliers (1 for every ROM
// patch; from 1/2 up for a custom one).
double Vrc7FundamentalRatio(const Vrc7Patch& patch);

// Voice() numbers are the channels 0-5. sounding: the key is on (after a
// key-off the recording's release is heard, at ReleaseRate); level: the
// attenuation V (0 loudest); hz: F (the note's fundamental is F times
// Vrc7FundamentalRatio of its patch); timbre: the instrument 0-15; note-on: the key's rise.
struct Vrc7Chip {
  static constexpr int kVoices = 6;

  uint8_t selected = 0;  // the register number last written to $9010
  Vrc7Patch custom{};    // registers $00-$07: instrument 0
  // By channel: registers $1n (fnum low), $2n (sustain, key, block, fnum bit
  // 8) and $3n (instrument, attenuation).
  std::array<uint8_t, kVoices> fnum_low{};
  std::array<uint8_t, kVoices> key_block{};
  std::array<uint8_t, kVoices> instrument_volume{};
  std::array<uint32_t, kVoices> note_ons{};

  // $9010 (select) and $9030 (data) only.
  static constexpr bool DecodesWrite(uint16_t address) {
    return address == 0x9010 || address == 0x9030;
  }
  // Nothing of the chip is readable.
  static constexpr bool DecodesRead(uint16_t) { return false; }

  // $9010 selects a register; $9030 writes the selected one. Numbers that
  // are no register ($08-$0F, $16-$1F, ...) take nothing. Others change nothing.
  void Write(uint16_t address, uint8_t value);

  // The voice at this instant, as above (the same in both regions); a default
  // ChipVoice for a number outside 0-5.
  ChipVoice Voice(int channel, ConsoleRegion region) const;

  // The channel's fields as its registers hold them: fnum 0-511, block 0-7,
  // instrument 0-15.
  uint32_t Fnum(int channel) const;
  uint32_t Block(int channel) const;
  uint32_t Instrument(int channel) const;
  // The bytes of the channel's instrument: the custom patch or a ROM one.
  const Vrc7Patch& Patch(int channel) const;
  // The rate a key-off fades at: 5 with the channel's sustain bit, else the
  // carrier's release rate (0 never fades).
  uint32_t ReleaseRate(int channel) const;

  bool operator==(const Vrc7Chip&) const = default;
};

}  // namespace chiptape
