// The CPU's 64 KB address space: RAM, sound registers, the driver stub, bank
// registers and the NSF data through the bank map.
//
// The reads and writes the CPU makes most (NSF data, RAM) are decided here
// inline so they compile into the core's dispatch; the registers and the stub
// take the out-of-line path in memory_bus.cpp.
#pragma once

#include <array>
#include <cstdint>

#include "nsf/nsf_image.h"

extern uint8_t WorkRam[2048];
extern uint8_t ExtraRam[8192];

// The driver program at $5000: LDA #song / JSR init / RTS / JSR play / RTS.
// The tune driver fills in bytes 1 (the song), 3-4 (init) and 7-8 (play).
using DriverStubBytes = std::array<uint8_t, 10>;
constexpr DriverStubBytes kDriverStubAsBuilt = {0xA9, 0x00, 0x20, 0x00, 0x00, 0x60, 0x20, 0x00, 0x00, 0x60};
extern DriverStubBytes DriverStub;

// $2000-$5FFF: the picture-processor status, the sound status, the stub and
// open bus.
[[gnu::cold]] uint8_t BusReadRegisters(uint16_t address);
// $2000-$5FFF: sound registers and bank registers; everything else ignored.
[[gnu::cold]] void BusWriteRegisters(uint16_t address, uint8_t value);

[[gnu::always_inline]] inline uint8_t BusRead(uint16_t address) {
  if (address >= 0x8000) return BankBytes[address & 0x7FFF];
  if (address < 0x2000) return WorkRam[address & 0x07FF];
  if (address >= 0x6000) return ExtraRam[address & 0x1FFF];
  return BusReadRegisters(address);
}

[[gnu::always_inline]] inline void BusWrite(uint16_t address, uint8_t value) {
  if (address < 0x2000) {
    WorkRam[address & 0x07FF] = value;
  } else if (address < 0x6000) {
    BusWriteRegisters(address, value);
  } else if (address < 0x8000) {
    ExtraRam[address & 0x1FFF] = value;
  }
  // $8000-$FFFF: the NSF data is never written.
}

// The production bus for the CPU core's template. Fetch is BusRead with
// the test order changed: code runs from the NSF data far more than from RAM.
struct NsfBus {
  [[gnu::always_inline]] static uint8_t Fetch(uint16_t address) {
    if (__builtin_expect(address >= 0x8000, 1)) return BankBytes[address & 0x7FFF];
    return BusRead(address);
  }
  [[gnu::always_inline]] static uint8_t Read(uint16_t address) { return BusRead(address); }
  [[gnu::always_inline]] static void Write(uint16_t address, uint8_t value) {
    BusWrite(address, value);
  }
};

void ClearRam();

// Called for every write to $4000-$4017 and $5FF8-$5FFF, ignored registers
// included, before the write takes effect; null (the default) for none.
using BusWriteHook = void (*)(uint16_t address, uint8_t value);
void SetBusWriteHook(BusWriteHook hook);

// Whether the tune has asked for the DPCM voice, which nothing here plays:
// a write to $4010-$4013 or one to $4015 with bit 4 set. Stays set until
// ResetMemoryBus.
bool TuneWroteDpcm();

// Back to the program-start state: RAM zero, the stub as built, no hook, no
// DPCM write seen.
void ResetMemoryBus();
