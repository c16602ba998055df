// The MMC5's registers, its 240 Hz clock, and the voices they leave.
#include "chips/mmc5.h"

namespace chiptape {

namespace {

constexpr uint8_t kHaltAndLoop = 0x20;
constexpr uint8_t kPcmIrqEnable = 0x80;
constexpr uint8_t kPcmReadMode = 0x01;
constexpr uint32_t kDutySixteenths[4] = {2, 4, 8, 12};

}  // namespace

uint32_t Mmc5Chip::Period(int pulse) const {
  // Only the low three bits of period_high count, since the upper five hold the length index: $FD
  // with $08 gives $0FD, or 253.
  return pulses[pulse].period_low | (pulses[pulse].period_high & 7u) << 8;
}

void Mmc5Chip::Write(uint16_t address, uint8_t value) {
  if (address >= kRamStart && address <= kRamEnd) {
    ram[address - kRamStart] = value;
    return;
  }
  if (address >= 0x5000 && address <= 0x5007) {
    // Address bit 2 picks the pulse and bits 0-1 its register, so $5006 is register 2 of pulse 1.
    const int index = (address >> 2) & 1;
    Mmc5Pulse& pulse = pulses[index];
    switch (address & 3) {
      case 0:
        pulse.control = value;
        pulse.envelope.SetRegister(value);
        pulse.length.halt = (value & kHaltAndLoop) != 0;
        break;
      case 1:
        break;  // no sweep unit
      case 2:
        pulse.period_low = value;
        break;
      case 3:
        pulse.period_high = value;
        pulse.length.Load(value >> 3);
        pulse.envelope.Restart();
        // Counted on each such write, even when $5015 has the pulse disabled.
        ++pulse.note_ons;
        break;
    }
    return;
  }
  switch (address) {
    case 0x5010:
      pcm_control = value;
      break;
    case 0x5011:
      // In read mode a write changes neither the level nor the flag.
      if (pcm_control & kPcmReadMode) break;
      // 0 is no level: it keeps the last one and raises the IRQ flag.
      if (value == 0)
        pcm_irq = true;
      else
        pcm_level = value;
      break;
    case 0x5015:
      enables = value;
      for (int p = 0; p < 2; ++p) pulses[p].length.SetEnabled(((value >> p) & 1) != 0);
      break;
    case 0x5205:
      multiplicand = value;
      break;
    case 0x5206:
      multiplier = value;
      break;
  }
}

uint8_t Mmc5Chip::Read(uint16_t address) {
  if (address >= kRamStart && address <= kRamEnd) return ram[address - kRamStart];
  const uint32_t product = uint32_t{multiplicand} * multiplier;
  switch (address) {
    case 0x5010: {
      // The flag is sampled before it is cleared. The clearing is unconditional, so a read with
      // the IRQ disabled returns 0 and still drops a pending flag.
      const uint8_t flag = Irq() ? 0x80 : 0x00;
      pcm_irq = false;
      return flag;
    }
    case 0x5015:
      return (pulses[0].length.value > 0 ? 1 : 0) | (pulses[1].length.value > 0 ? 2 : 0);
    case 0x5205:
      return product & 0xFF;
    case 0x5206:
      return product >> 8;
  }
  return 0;
}

bool Mmc5Chip::Irq() const { return pcm_irq && (pcm_control & kPcmIrqEnable); }

void Mmc5Chip::Advance(uint32_t cycles) {
  // clock_cycles stays below kMmc5ClockCycles between calls, which keeps this subtraction from
  // wrapping. From 7000, 1000 more cycles use 424 to reach one clock and leave 576 counted.
  while (cycles >= kMmc5ClockCycles - clock_cycles) {
    cycles -= kMmc5ClockCycles - clock_cycles;
    clock_cycles = 0;
    for (Mmc5Pulse& pulse : pulses) {
      pulse.envelope.ClockQuarter();
      pulse.length.ClockHalf();
    }
  }
  clock_cycles += cycles;
}

ChipVoice Mmc5Chip::Voice(int voice, ConsoleRegion region) const {
  ChipVoice out;
  // Handled before the range check, because kVoices is 3 while pulses has two elements: voice 2
  // would pass the check and index past the end.
  if (voice == kMmc5Pcm) {
    out.level = pcm_level;
    out.amplitude = pcm_level / 255.0;
    out.sounding = pcm_level != 0;
    return out;
  }
  if (voice < 0 || voice >= kVoices) return out;
  const Mmc5Pulse& pulse = pulses[voice];
  out.level = pulse.envelope.Volume();
  out.amplitude = out.level / 15.0;
  out.sounding = pulse.length.value > 0 && out.level > 0;
  // The period counts from zero, so 253 divides by 16 * 254, about 440 Hz on NTSC, and period 0
  // never divides by zero.
  out.hz = CpuHz(region) / (16.0 * (Period(voice) + 1));
  out.note_ons = pulse.note_ons;
  out.timbre = kDutySixteenths[pulse.control >> 6];
  return out;
}

}  // namespace chiptape
