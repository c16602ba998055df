// Filling the FDS tune's RAM from its image.
#include "nsf/fds_memory.h"

#include <algorithm>

#include "nsf/nsf_image.h"

namespace chiptape {

namespace {

uint8_t ImageByte(const NsfImage& image, uint64_t offset) {
  return offset < image.size ? (*image.file)[offset] : kOpenBus;
}

}  // namespace

void SwitchFdsBank(NsfMemory& memory, uint32_t window, uint8_t bank) {
  if (memory.image.file == nullptr || window > 1) return;
  const uint32_t pad = memory.image.load_address & 0x0FFF;
  uint8_t* ram = memory.extra_ram.data() + window * kBankSize;
  for (uint32_t k = 0; k < kBankSize; ++k) {
    // Bank 0 holds nothing below the load address's place in its bank.
    ram[k] = bank == 0 && k < pad ? 0 : ImageByte(memory.image, BankDataOffset(bank, pad, k));
  }
}

void LoadFdsImage(NsfMemory& memory) {
  if (memory.image.file == nullptr) return;
  const NsfImage& image = memory.image;
  const uint32_t load = image.load_address;
  if (image.banked) {
    SwitchFdsBank(memory, 0, image.header[kNsfBankInit + 6]);
    SwitchFdsBank(memory, 1, image.header[kNsfBankInit + 7]);
  } else if (load < 0x8000) {
    // A linear image loaded low runs on through $8000 and up.
    for (uint32_t address = std::max<uint32_t>(load, 0x6000); address < 0x8000; ++address)
      memory.extra_ram[address - 0x6000] = ImageByte(image, kNsfHeaderSize + (address - load));
    for (uint32_t address = 0x8000; address <= 0xFFFF; ++address)
      memory.bank_bytes[address - 0x8000] = ImageByte(image, kNsfHeaderSize + (address - load));
    return;
  }
  // An offset of 0 is an address no data reaches.
  for (uint32_t i = 0; i < kFdsRamEnd - 0x8000u; ++i) {
    const uint32_t offset = BankMapOffset(memory, 0x8000 + i);
    memory.bank_bytes[i] = offset == 0 ? kOpenBus : ImageByte(image, offset);
  }
}

}  // namespace chiptape
