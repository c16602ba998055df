// The CPU's 64 KB address space: RAM, sound registers, the driver stub, bank
// registers and the NSF data through the bank map.
#pragma once

#include <cstdint>

extern uint8_t WorkRam[2048];
extern uint8_t ExtraRam[8192];
extern uint8_t DriverStub[10];

uint8_t BusRead(uint16_t address);
void BusWrite(uint16_t address, uint8_t value);
void ClearRam();

// Called for every write to $4000-$4017 and $5FF8-$5FFF, ignored registers
// included, before the write takes effect; null (the default) for none.
using BusWriteHook = void (*)(uint16_t address, uint8_t value);
void SetBusWriteHook(BusWriteHook hook);

// Back to the program-start state: RAM zero, the stub as built, no hook.
void ResetMemoryBus();
