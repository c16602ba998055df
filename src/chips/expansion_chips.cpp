// Routing the bus's accesses to the named chips, and running their clocks.
#include "chips/expansion_chips.h"

namespace chiptape {

namespace {

constexpr uint8_t kVrc6 = ChipBit(ExpansionChip::kVrc6), kVrc7 = ChipBit(ExpansionChip::kVrc7),
                  kFds = ChipBit(ExpansionChip::kFds), kMmc5 = ChipBit(ExpansionChip::kMmc5),
                  kN163 = ChipBit(ExpansionChip::kN163), k5b = ChipBit(ExpansionChip::kSunsoft5b);

// The FDS's wave halt ($4083 bit 7), wave RAM write ($4089 bit 7) and
// modulation halt ($4087 bit 7), as its registers hold them.
constexpr uint8_t kHaltBit = 0x80;

// Nothing of the FDS moves: the wave held (halted or open for writing), the
// modulation unit halted and neither envelope running.
bool FdsStill(const FdsChip& fds) {
  const bool wave_held = (fds.pitch_high & kHaltBit) != 0 || (fds.master & kHaltBit) != 0;
  const bool envelopes_stopped = (fds.pitch_high & 0x40) != 0 || fds.envelope_speed == 0 ||
                                 ((fds.volume_control & kHaltBit) != 0 && (fds.mod_control & kHaltBit) != 0);
  return wave_held && (fds.mod_frequency_high & kHaltBit) != 0 && envelopes_stopped;
}

bool Mmc5Still(const Mmc5Chip& mmc5) {
  for (const Mmc5Pulse& pulse : mmc5.pulses) {
    if (pulse.length.value > 0 || pulse.envelope.start) return false;
  }
  return true;
}

}  // namespace

bool ExpansionChips::DecodesWrite(uint16_t address) const {
  if ((named & kVrc7) && Vrc7Chip::DecodesWrite(address)) return true;
  if ((named & kVrc6) && Vrc6Chip::DecodesWrite(address)) return true;
  if ((named & k5b) && Sunsoft5bChip::DecodesWrite(address)) return true;
  if ((named & kN163) && N163Chip::DecodesWrite(address)) return true;
  if ((named & kFds) && FdsChip::DecodesWrite(address)) return true;
  return (named & kMmc5) && Mmc5Chip::DecodesWrite(address);
}

bool ExpansionChips::DecodesRead(uint16_t address) const {
  return ((named & kN163) && N163Chip::DecodesRead(address)) ||
         ((named & kFds) && FdsChip::DecodesRead(address)) || ((named & kMmc5) && Mmc5Chip::DecodesRead(address));
}

void ExpansionChips::Write(uint16_t address, uint8_t value) {
  ++changes;
  // In the order DecodesWrite gives them precedence: an address one chip
  // takes goes to no other.
  if ((named & kVrc7) && Vrc7Chip::DecodesWrite(address)) return vrc7.Write(address, value);
  if ((named & kVrc6) && Vrc6Chip::DecodesWrite(address)) return vrc6.Write(address, value);
  if ((named & k5b) && Sunsoft5bChip::DecodesWrite(address)) return sunsoft.Write(address, value);
  if ((named & kN163) && N163Chip::DecodesWrite(address)) return n163.Write(address, value);
  if ((named & kFds) && FdsChip::DecodesWrite(address)) return fds.Write(address, value);
  if ((named & kMmc5) && Mmc5Chip::DecodesWrite(address)) return mmc5.Write(address, value);
}

uint8_t ExpansionChips::Read(uint16_t address, uint8_t open_bus) {
  if ((named & kN163) && N163Chip::DecodesRead(address)) {
    ++changes;  // the address moves on
    return n163.Read(address);
  }
  if ((named & kFds) && FdsChip::DecodesRead(address)) {
    return static_cast<uint8_t>(fds.Read(address) | (open_bus & ~kFdsReadBits));
  }
  if ((named & kMmc5) && Mmc5Chip::DecodesRead(address)) return mmc5.Read(address);
  return open_bus;
}

void ExpansionChips::AdvanceTo(uint64_t until) {
  if (until <= now) return;
  uint64_t cycles = until - now;
  now = until;
  if ((named & (kFds | kMmc5 | k5b)) == 0) return;
  // The chips count in 32 bits; a long stretch goes in pieces.
  while (cycles > 0) {
    const uint32_t piece = static_cast<uint32_t>(cycles < (1u << 30) ? cycles : (1u << 30));
    cycles -= piece;
    if ((named & kFds) && !FdsStill(fds)) fds.Advance(piece);
    if ((named & kMmc5) && !Mmc5Still(mmc5)) mmc5.Advance(piece);
    if ((named & k5b) && !sunsoft.envelope.holding) sunsoft.Advance(piece);
  }
}

bool ExpansionChips::Moving() const {
  return ((named & kFds) && !FdsStill(fds)) || ((named & kMmc5) && !Mmc5Still(mmc5)) ||
         ((named & k5b) && !sunsoft.envelope.holding);
}

}  // namespace chiptape
