// The CPU's 64 KB address space over one machine's memory and sound: RAM,
// sound registers, the driver stub, bank registers and the NSF data through
// the bank map.
//
// The reads and writes the CPU makes most (NSF data, RAM) are decided here
// inline so they compile into the core's dispatch; the registers and the stub
// take the out-of-line path in memory_bus.cpp.
#pragma once

#include <cstdint>

#include "nsf/nsf_memory.h"
#include "sound/sound_state.h"

namespace chiptape {

// $2000-$5FFF: the picture-processor status, the sound status, the stub and
// open bus.
// Under the console rules the sound status comes from the console's unit
// (a read clears its frame IRQ flag), $500A-$500D read the interrupt stub,
// and the addresses a named expansion chip serves read the chip.
[[gnu::cold]] uint8_t BusReadRegisters(NsfMemory& memory, SoundState& sound, uint16_t address);
// $2000-$5FFF: sound registers and bank registers (the listener told first);
// everything else ignored. Under the console rules the sound registers
// $4000-$4017 go to the console's unit at its current time, and writes a
// named expansion chip decodes to that chip at the same time (the driver
// stub's bytes at $5000-$5009 stay as they are: they shadow only MMC5
// registers that are never read).
[[gnu::cold]] void BusWriteRegisters(NsfMemory& memory, SoundState& sound, uint16_t address, uint8_t value);

// $8000-$FFFF under the console rules with expansion chips named: a write
// to an address a chip decodes goes to the chip (the listener told first);
// for an FDS tune, any other write below $E000 is RAM.
[[gnu::cold]] void BusWriteCartridge(NsfMemory& memory, SoundState& sound, uint16_t address, uint8_t value);

// The production bus for the CPU core's template: a handle to the memory and
// sound of one machine, passed by value.
struct NsfBus {
  NsfMemory& memory;
  SoundState& sound;

  [[gnu::always_inline]] uint8_t Read(uint16_t address) const {
    if (address >= 0x8000) return memory.bank_bytes[address & 0x7FFF];
    if (address < 0x2000) return memory.work_ram[address & 0x07FF];
    if (address >= 0x6000) return memory.extra_ram[address & 0x1FFF];
    return BusReadRegisters(memory, sound, address);
  }
  // Read with the test order changed: code runs from the NSF data far more
  // than from RAM.
  [[gnu::always_inline]] uint8_t Fetch(uint16_t address) const {
    if (__builtin_expect(address >= 0x8000, 1)) return memory.bank_bytes[address & 0x7FFF];
    return Read(address);
  }
  [[gnu::always_inline]] void Write(uint16_t address, uint8_t value) const {
    if (address < 0x2000) {
      memory.work_ram[address & 0x07FF] = value;
    } else if (address < 0x6000) {
      BusWriteRegisters(memory, sound, address, value);
    } else if (address < 0x8000) {
      memory.extra_ram[address & 0x1FFF] = value;
    } else if (sound.chips.named != 0) {
      BusWriteCartridge(memory, sound, address, value);
    }
    // Otherwise $8000-$FFFF: the NSF data is never written.
  }
};

// The bus under the console rules: the CPU core charges each instruction's
// cycles to it as it runs, so sound.console_time is the cycle each access
// lands at (the instruction's last).
struct TimedNsfBus : NsfBus {
  [[gnu::always_inline]] void Charge(uint32_t cycles) const { sound.console_time += cycles; }
};

// TimedNsfBus with the cycle count kept in the caller's *now (the same
// cycles, access by access; ConsoleFrames.QuietStretchesRenderAsFrameByFrame
// and the console tunes' timing tests), which stays in a register while
// instructions run inline: it is handed to
// sound.console_time before every access that may leave the inline paths
// (a register read, any write above RAM), which is all that reads it.
struct CountedNsfBus : NsfBus {
  uint64_t* now;
  [[gnu::always_inline]] void Charge(uint32_t cycles) const { *now += cycles; }
  [[gnu::always_inline]] uint8_t Read(uint16_t address) const {
    if (address >= 0x2000 && address < 0x6000) sound.console_time = *now;
    return NsfBus::Read(address);
  }
  [[gnu::always_inline]] uint8_t Fetch(uint16_t address) const {
    if (__builtin_expect(address >= 0x8000, 1)) return memory.bank_bytes[address & 0x7FFF];
    return Read(address);
  }
  [[gnu::always_inline]] void Write(uint16_t address, uint8_t value) const {
    if (address >= 0x2000) sound.console_time = *now;
    NsfBus::Write(address, value);
  }
};

// Under the console rules: brings the sound unit and NSF2's IRQ timer up to
// sound.console_time, with the DMC's fetches through this memory, and the
// named chips' clocks with them.
void CatchUpConsole(NsfMemory& memory, SoundState& sound);

// Both RAMs back to zero.
void ClearRam(NsfMemory& memory);

}  // namespace chiptape
