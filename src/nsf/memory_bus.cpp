// The register side of the address map: the sound registers, the bank
// registers and the read-only driver stub.
#include "nsf/memory_bus.h"

#include "nsf/fds_memory.h"
#include "nsf/nsf_image.h"
#include "sound/dpcm_recordings.h"
#include "sound/sound_registers.h"

namespace chiptape {

namespace {

// Right after the unit may have started a sample: the banks are still those
// its first byte came from.
void NoteStarts(const NsfMemory& memory, SoundState& sound) {
  if (DpcmStartsToNote(sound)) NoteDpcmStarts(sound, BankOfAddress(memory, sound.console.dmc.last_start.address));
}

}  // namespace

void CatchUpConsole(NsfMemory& memory, SoundState& sound) {
  sound.chips.AdvanceTo(sound.console_time);
  ConsoleSound& unit = sound.console;
  if (sound.console_time <= unit.now) return;
  const uint64_t cycles = sound.console_time - unit.now;
  Nsf2Timer& timer = memory.irq_timer;
  if (timer.on) {
    // Each run-out raises the flag and reloads the count.
    const uint64_t period = uint64_t{timer.reload} + 1;
    if (cycles > timer.counter) {
      timer.flag = true;
      const uint64_t past = cycles - timer.counter - 1;
      timer.counter = static_cast<uint32_t>(timer.reload - past % period);
    } else {
      timer.counter -= static_cast<uint32_t>(cycles);
    }
  }
  const NsfBus bus{memory, sound};
  unit.Advance(cycles, [&bus](uint16_t at) { return bus.Read(at); });
  NoteStarts(memory, sound);
}

uint8_t BusReadRegisters(NsfMemory& memory, SoundState& sound, uint16_t address) {
  // Only $2002 itself reads 0, so a wait for vertical blank never ends.
  if (address == 0x2002) return 0;
  const bool console = sound.rules == SoundRules::kConsole;
  if (address == 0x4015) {
    if (console) {
      CatchUpConsole(memory, sound);
      return static_cast<uint8_t>(sound.console.ReadStatus() | (kOpenBus & kStatusOpenBusBit));
    }
    return static_cast<uint8_t>(ReadSoundStatus(sound));
  }
  if (sound.chips.named != 0 && sound.chips.DecodesRead(address)) {
    sound.chips.AdvanceTo(sound.console_time);
    return sound.chips.Read(address, kOpenBus);
  }
  if (address >= 0x5000 && address <= 0x5009) return memory.stub[address - 0x5000];
  if (console && address >= kInterruptStubAddress && address < kInterruptStubAddress + 4) {
    return memory.interrupt_stub[address - kInterruptStubAddress];
  }
  return kOpenBus;
}

void BusWriteRegisters(NsfMemory& memory, SoundState& sound, uint16_t address, uint8_t value) {
  if (memory.listener != nullptr && ((address >= 0x4000 && address <= 0x4017) || address >= 0x5FF8)) {
    memory.listener->OnBusWrite(address, value);
  }
  if ((address >= 0x4010 && address <= 0x4013) || (address == 0x4015 && (value & 0x10) != 0)) {
    memory.dpcm_written = true;
  }
  if (sound.chips.named != 0 && sound.chips.DecodesWrite(address)) {
    // The MMC5's RAM is memory, not a register a trace would show.
    if (memory.listener != nullptr && address < Mmc5Chip::kRamStart) memory.listener->OnBusWrite(address, value);
    sound.chips.AdvanceTo(sound.console_time);
    sound.chips.Write(address, value);
    return;
  }
  if (sound.chips.Has(ExpansionChip::kFds) && (address == 0x5FF6 || address == 0x5FF7)) {
    SwitchFdsBank(memory, address - 0x5FF6u, value);
    return;
  }
  // The unit is brought to the write's time first; the DMC reads the banks,
  // so a bank write needs it only while the DMC plays (an idle DMC fetches
  // nothing until a $4015 write, which catches the unit up itself, and the
  // rest of the unit moves by the cycles alone, wherever they are counted).
  const bool bank_write = address >= 0x5FF8;
  if (sound.rules == SoundRules::kConsole && (!bank_write || sound.console.dmc.Playing())) {
    CatchUpConsole(memory, sound);
  }
  if (sound.rules == SoundRules::kConsole && address >= 0x401B && address <= 0x401D) {
    Nsf2Timer& timer = memory.irq_timer;
    if (address == 0x401B) timer.reload = static_cast<uint16_t>((timer.reload & 0xFF00) | value);
    if (address == 0x401C) timer.reload = static_cast<uint16_t>((timer.reload & 0x00FF) | value << 8);
    if (address == 0x401D) {
      timer.on = (value & 1) != 0;
      timer.counter = timer.reload;
      timer.flag = false;
    }
    return;
  }
  if (sound.rules == SoundRules::kConsole && address >= 0x4000 && address <= 0x4017) {
    // The DMC fetches through this same bus, at the unit's time.
    const NsfBus bus{memory, sound};
    if (address == 0x4011) ++sound.console_voices.dpcm_direct_writes;
    sound.console.Write(address, value, [&bus](uint16_t at) { return bus.Read(at); });
    if (address == 0x4015) NoteStarts(memory, sound);
    return;
  }
  if ((address == 0x4001 || address == 0x4005) && (value & 0x80) != 0 && (value & 7) != 0) {
    memory.console_features |= kFeatureSweep;
  }
  if (address == 0x4000 || address == 0x4004 || address == 0x400C) {
    if ((value & 0x10) == 0) memory.console_features |= kFeatureEnvelope;
    if ((value & 0x20) == 0) memory.console_features |= kFeatureLength;
  }
  if (address == 0x400E && (value & 0x80) != 0) memory.console_features |= kFeatureNoiseMode;
  if (WriteSoundRegister(sound, address, value)) return;
  // Bank registers are honoured whether or not the file is banked.
  if (address >= 0x5FF8) SwitchBank(memory, address - 0x5FF8u, value);
}

void BusWriteCartridge(NsfMemory& memory, SoundState& sound, uint16_t address, uint8_t value) {
  if (sound.chips.DecodesWrite(address)) {
    if (memory.listener != nullptr) memory.listener->OnBusWrite(address, value);
    sound.chips.AdvanceTo(sound.console_time);
    sound.chips.Write(address, value);
  } else if (sound.chips.Has(ExpansionChip::kFds) && address < kFdsRamEnd) {
    memory.bank_bytes[address & 0x7FFF] = value;
  }
}

void ClearRam(NsfMemory& memory) {
  memory.work_ram.fill(0);
  memory.extra_ram.fill(0);
}

}  // namespace chiptape
