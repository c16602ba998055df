// The expansion chips a tune's header names, as one value: each chip with the
// header bit that puts it on the bus, the canonical addresses each decodes
// (with the conflicts between chips settled as the NSF format settles them),
// and the clocks of the three that move by themselves (FDS envelopes and
// modulation, the MMC5's 240 Hz divider, the 5B's envelope generator). The
// VRC6, VRC7 and Namco 163 change only when written.
#pragma once

#include <cstdint>

#include "chips/chip_table.h"
#include "chips/fds.h"
#include "chips/mmc5.h"
#include "chips/n163.h"
#include "chips/sunsoft5b.h"
#include "chips/vrc6.h"
#include "chips/vrc7.h"

namespace chiptape {

// The header bits of the six chips (byte $7B, NSFe INFO byte 7).
inline constexpr uint8_t kAllChipBits = 0x3F;

constexpr uint8_t ChipBit(ExpansionChip chip) { return static_cast<uint8_t>(1u << ChipRow(chip).header_bit); }

struct ExpansionChips {
  uint8_t named = 0;  // ChipBit of each chip on the bus; 0 under the default rules
  Vrc6Chip vrc6;
  Vrc7Chip vrc7;
  FdsChip fds;
  Mmc5Chip mmc5;
  N163Chip n163;
  Sunsoft5bChip sunsoft;
  uint64_t now = 0;      // the cycle the clocked chips have been run to
  uint32_t changes = 0;  // up by one at every write a chip takes (its views may differ)

  bool Has(ExpansionChip chip) const { return (named & ChipBit(chip)) != 0; }

  // Whether a named chip takes a write to / serves a read of address. Of two
  // chips that both decode an address, the NSF format's choice wins: $9010
  // and $9030 go to the VRC7 alone, $E000 to the 5B, $F800 to the Namco 163.
  bool DecodesWrite(uint16_t address) const;
  bool DecodesRead(uint16_t address) const;

  // The write or read at a decoded address, to the chip that decodes it.
  // Reads may change the chip (the N163's address moves on, the MMC5's IRQ
  // flag clears). A read of bits no chip drives gives open_bus's.
  void Write(uint16_t address, uint8_t value);
  uint8_t Read(uint16_t address, uint8_t open_bus);

  // Runs the clocked chips named to cycle `until` (never back). A chip with
  // nothing moving is skipped at no cost.
  void AdvanceTo(uint64_t until);

  // Whether a named chip may change its voices without a write: an FDS
  // whose wave, envelopes or modulation run, an MMC5 pulse whose length
  // counter or envelope runs, a 5B envelope that has not come to hold.
  bool Moving() const;
  // The same for one chip (false for a chip not named), and for one voice of
  // it (its number in the chip's Voice()): a 5B channel on the envelope, an
  // MMC5 pulse whose counter or envelope runs.
  bool Moving(ExpansionChip chip) const;
  bool VoiceMoving(ExpansionChip chip, int voice) const;
};

}  // namespace chiptape
