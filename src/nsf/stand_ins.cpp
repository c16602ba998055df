// Stand-ins until the memory bus and the tune driver land: tune routines
// return at once.
#include <cstring>

#include "nsf/memory_bus.h"
#include "nsf/tune_driver.h"

uint8_t WorkRam[2048];
uint8_t ExtraRam[8192];
uint8_t DriverStub[10] = {0xA9, 0x00, 0x20, 0x00, 0x00, 0x60, 0x20, 0x00, 0x00, 0x60};
M6502 Cpu;

uint8_t BusRead(uint16_t) { return 0xAA; }
void BusWrite(uint16_t, uint8_t) {}
void ClearRam() {
  std::memset(WorkRam, 0, sizeof WorkRam);
  std::memset(ExtraRam, 0, sizeof ExtraRam);
}
void SetBusWriteHook(BusWriteHook) {}
void ResetMemoryBus() { ClearRam(); }

void InstallDriverAddresses() {}
TuneRun StartSong(uint8_t song) {
  DriverStub[1] = song;
  return TuneRun::kReturned;
}
TuneRun CallPlay() { return TuneRun::kReturned; }
void ResetTuneDriver() { Cpu = M6502{}; }
