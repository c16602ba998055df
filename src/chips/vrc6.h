// Konami VRC6 sound: two pulses with eight duties and a sawtooth, as a value
// holding the registers an NSF tune writes, with each voice read from them.
#pragma once

#include <array>
#include <cstdint>

#include "chips/chip_voice.h"

namespace chiptape {

// Voice() numbers 0 and 1 are the pulses, kVrc6Saw the sawtooth.
// level: the pulse's V (0-15) or the saw's rate A (0-63); timbre: a pulse's
// duty in sixteenths (1-8), 0 for the saw. overdriven: a saw rate above 42,
// played as 42. unplayable: a pulse in DAC mode (M set).
inline constexpr int kVrc6Saw = 2;

struct Vrc6Chip {
  static constexpr int kVoices = 3;

  // By voice, the bytes last written to $x000, $x001 and $x002 (x = 9, A, B).
  std::array<uint8_t, kVoices> control{};
  std::array<uint8_t, kVoices> period_low{};
  std::array<uint8_t, kVoices> period_high{};
  uint8_t frequency_control = 0;  // $9003: halt, shift by 4, shift by 8
  std::array<uint32_t, kVoices> note_ons{};

  // $9000-$9003, $A000-$A002, $B000-$B002: the exact addresses, no mirrors.
  static constexpr bool DecodesWrite(uint16_t address) {
    const uint16_t page = address & 0xF000, offset = address & 0x0FFF;
    return ((page == 0x9000 || page == 0xA000 || page == 0xB000) && offset <= 2) ||
           address == 0x9003;
  }
  // Nothing of the chip is readable.
  static constexpr bool DecodesRead(uint16_t) { return false; }

  // Takes a write to an address DecodesWrite accepts (others change nothing);
  // counts a note-on where the enable bit rises or a voice starts to sound.
  void Write(uint16_t address, uint8_t value);

  // The voice at this instant, as above, with the region's pitch; a default
  // ChipVoice for a number outside 0-2.
  ChipVoice Voice(int voice, ConsoleRegion region) const;

  // The period t' the voice's divider counts: its 12 bits after $9003's shift.
  uint32_t Period(int voice) const;

  bool operator==(const Vrc6Chip&) const = default;

 private:
  bool Sounds(int voice) const;
};

}  // namespace chiptape
