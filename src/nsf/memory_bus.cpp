// The memory bus's stores and the register side of the address map: the
// sound registers, the bank registers and the read-only driver stub.
#include "nsf/memory_bus.h"

#include <cstring>

#include "sound/sound_registers.h"

namespace {

BusWriteHook WriteHook = nullptr;
bool DpcmWritten = false;

}  // namespace

uint8_t WorkRam[2048];
uint8_t ExtraRam[8192];
DriverStubBytes DriverStub = kDriverStubAsBuilt;

uint8_t BusReadRegisters(uint16_t address) {
  // Only $2002 itself reads 0, so a wait for vertical blank never ends.
  if (address == 0x2002) return 0;
  if (address == 0x4015) return static_cast<uint8_t>(ReadSoundStatus());
  if (address >= 0x5000 && address <= 0x5009) return DriverStub[address - 0x5000];
  return kOpenBus;
}

void BusWriteRegisters(uint16_t address, uint8_t value) {
  if (WriteHook != nullptr && ((address >= 0x4000 && address <= 0x4017) || address >= 0x5FF8)) {
    WriteHook(address, value);
  }
  if ((address >= 0x4010 && address <= 0x4013) || (address == 0x4015 && (value & 0x10) != 0)) {
    DpcmWritten = true;
  }
  if (WriteSoundRegister(address, value)) return;
  // Bank registers are honoured whether or not the file is banked.
  if (address >= 0x5FF8) SwitchBank(address - 0x5FF8u, value);
}

void ClearRam() {
  std::memset(WorkRam, 0, sizeof WorkRam);
  std::memset(ExtraRam, 0, sizeof ExtraRam);
}

void SetBusWriteHook(BusWriteHook hook) { WriteHook = hook; }

bool TuneWroteDpcm() { return DpcmWritten; }

void ResetMemoryBus() {
  ClearRam();
  DriverStub = kDriverStubAsBuilt;
  WriteHook = nullptr;
  DpcmWritten = false;
}
