// Routing the bus's accesses to the named chips, and running their clocks.
#include "chips/expansion_chips.h"

namespace chiptape {

namespace {

constexpr uint8_t kVrc6 = ChipBit(ExpansionChip::kVrc6), kVrc7 = ChipBit(ExpansionChip::kVrc7),
                  kFds = ChipBit(ExpansionChip::kFds), kMmc5 = ChipBit(ExpansionChip::kMmc5),
                  kN163 = ChipBit(ExpansionChip::kN163), k5b = ChipBit(ExpansionChip::kSunsoft5b);

constexpr uint8_t kHaltBit = 0x80;  // $4083's, $4087's, and $4080/$4084's "set directly"

// An FDS envelope that will move its gain: running (neither $4083 nor $408A
// stops it) and not yet at the end it moves toward.
bool EnvelopeChanges(const FdsChip& fds, uint8_t control, uint8_t gain) {
  if ((control & kHaltBit) || (fds.pitch_high & 0x40) || fds.envelope_speed == 0) return false;
  return (control & 0x40) ? gain < 32 : gain > 0;
}

bool TableSteps(const FdsChip& fds) {
  return (fds.mod_frequency_high & kHaltBit) == 0 && (fds.ModFrequency() != 0 || (fds.mod_frequency_high & 0x40));
}

// The FDS's voice changes by itself only through its envelopes and its
// modulation unit (the wave's phase is the chip's, not the voice's).
bool FdsMoving(const FdsChip& fds) {
  return EnvelopeChanges(fds, fds.volume_control, fds.volume_gain) ||
         EnvelopeChanges(fds, fds.mod_control, fds.mod_gain) || (TableSteps(fds) && fds.mod_gain != 0);
}

// Nothing in the FDS that a voice or a read could come to show moves: its
// clock is skipped (the wave accumulator's phase, which only the chip's own
// output would show, stays where it is).
bool FdsStill(const FdsChip& fds) {
  return !EnvelopeChanges(fds, fds.volume_control, fds.volume_gain) &&
         !EnvelopeChanges(fds, fds.mod_control, fds.mod_gain) && !TableSteps(fds);
}

// The MMC5's clock changes what a pulse plays only while its length counter
// runs down or its decaying envelope is heard.
bool Mmc5PulseMoving(const Mmc5Pulse& pulse) {
  const Envelope& e = pulse.envelope;
  const bool length_runs = pulse.length.value > 0 && !pulse.length.halt;
  const bool envelope_heard = pulse.length.value > 0 && !e.constant && (e.start || e.decay > 0 || e.loop);
  return length_runs || envelope_heard;
}

bool Mmc5Still(const Mmc5Chip& mmc5) { return !Mmc5PulseMoving(mmc5.pulses[0]) && !Mmc5PulseMoving(mmc5.pulses[1]); }

// The 5B's envelope changes what a channel plays only for a channel on it.
bool SunsoftChannelMoving(const Sunsoft5bChip& chip, int channel) {
  return !chip.envelope.holding && (chip.registers[8 + channel] & 0x10) != 0;
}

bool SunsoftEnvelopeHeard(const Sunsoft5bChip& chip) {
  for (int c = 0; c < Sunsoft5bChip::kVoices; ++c)
    if (SunsoftChannelMoving(chip, c)) return true;
  return false;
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
    // Cheap at a step every 7424 cycles: the envelopes stay right for a
    // pulse the tune turns back to them.
    if (named & kMmc5) mmc5.Advance(piece);
    if ((named & k5b) && !sunsoft.envelope.holding) sunsoft.Advance(piece);
  }
}

bool ExpansionChips::Moving(ExpansionChip chip) const {
  if (!Has(chip)) return false;
  switch (chip) {
    case ExpansionChip::kFds: return FdsMoving(fds);
    case ExpansionChip::kMmc5: return !Mmc5Still(mmc5);
    case ExpansionChip::kSunsoft5b: return SunsoftEnvelopeHeard(sunsoft);
    default: return false;
  }
}

bool ExpansionChips::VoiceMoving(ExpansionChip chip, int voice) const {
  if (!Has(chip)) return false;
  switch (chip) {
    case ExpansionChip::kFds: return FdsMoving(fds);
    case ExpansionChip::kMmc5: return voice < 2 && Mmc5PulseMoving(mmc5.pulses[voice]);
    case ExpansionChip::kSunsoft5b: return SunsoftChannelMoving(sunsoft, voice);
    default: return false;
  }
}

bool ExpansionChips::Moving() const {
  return ((named & kFds) && FdsMoving(fds)) || ((named & kMmc5) && !Mmc5Still(mmc5)) ||
         ((named & k5b) && SunsoftEnvelopeHeard(sunsoft));
}

}  // namespace chiptape
