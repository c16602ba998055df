// The register side of the address map: the sound registers, the bank
// registers and the read-only driver stub.
#include "nsf/memory_bus.h"

#include "nsf/nsf_image.h"
#include "sound/sound_registers.h"

namespace chiptape {

uint8_t BusReadRegisters(const NsfMemory& memory, const SoundState& sound, uint16_t address) {
  // Only $2002 itself reads 0, so a wait for vertical blank never ends.
  if (address == 0x2002) return 0;
  if (address == 0x4015) return static_cast<uint8_t>(ReadSoundStatus(sound));
  if (address >= 0x5000 && address <= 0x5009) return memory.stub[address - 0x5000];
  return kOpenBus;
}

void BusWriteRegisters(NsfMemory& memory, SoundState& sound, uint16_t address, uint8_t value) {
  if (memory.listener != nullptr && ((address >= 0x4000 && address <= 0x4017) || address >= 0x5FF8)) {
    memory.listener->OnBusWrite(address, value);
  }
  if ((address >= 0x4010 && address <= 0x4013) || (address == 0x4015 && (value & 0x10) != 0)) {
    memory.dpcm_written = true;
  }
  if (WriteSoundRegister(sound, address, value)) return;
  // Bank registers are honoured whether or not the file is banked.
  if (address >= 0x5FF8) SwitchBank(memory, address - 0x5FF8u, value);
}

void ClearRam(NsfMemory& memory) {
  memory.work_ram.fill(0);
  memory.extra_ram.fill(0);
}

}  // namespace chiptape
