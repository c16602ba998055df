// The memory bus's stores and the register side of the address map: the
// sound registers, the bank registers and the read-only driver stub.
#include "nsf/memory_bus.h"

#include <cstring>

#include "sound/sound_registers.h"

namespace {

// LDA #song / JSR init / RTS / JSR play / RTS; bytes 1, 3-4 and 7-8 are filled in.
constexpr uint8_t kStubAsBuilt[10] = {0xA9, 0x00, 0x20, 0x00, 0x00, 0x60, 0x20, 0x00, 0x00, 0x60};

BusWriteHook WriteHook = nullptr;

}  // namespace

uint8_t WorkRam[2048];
uint8_t ExtraRam[8192];
uint8_t DriverStub[10] = {0xA9, 0x00, 0x20, 0x00, 0x00, 0x60, 0x20, 0x00, 0x00, 0x60};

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
  switch (address) {
    case 0x4000: WritePulse1Control(value); break;
    case 0x4002: WritePulse1PeriodLow(value); break;
    case 0x4003: WritePulse1PeriodHigh(value); break;
    case 0x4004: WritePulse2Control(value); break;
    case 0x4006: WritePulse2PeriodLow(value); break;
    case 0x4007: WritePulse2PeriodHigh(value); break;
    case 0x4008: WriteTriangleLinear(value); break;
    case 0x400A: WriteTrianglePeriodLow(value); break;
    case 0x400B: WriteTrianglePeriodHigh(value); break;
    case 0x400C: WriteNoiseVolume(value); break;
    case 0x400E: WriteNoisePeriod(value); break;
    case 0x4015: WriteSoundEnable(value); break;
    default:
      // Bank registers are honoured whether or not the file is banked.
      if (address >= 0x5FF8) SwitchBank(address - 0x5FF8u, value);
      break;
  }
}

void ClearRam() {
  std::memset(WorkRam, 0, sizeof WorkRam);
  std::memset(ExtraRam, 0, sizeof ExtraRam);
}

void SetBusWriteHook(BusWriteHook hook) { WriteHook = hook; }

void ResetMemoryBus() {
  ClearRam();
  std::memcpy(DriverStub, kStubAsBuilt, sizeof DriverStub);
  WriteHook = nullptr;
}
