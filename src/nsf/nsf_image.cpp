// Loading the NSF file and keeping its bank map.
#include "nsf/nsf_image.h"

#include <cstring>
#include <utility>

#include "common/read_file.h"

namespace chiptape {

namespace {

uint8_t ByteAt(const NsfImage& image, uint32_t offset) {
  return offset < image.size ? (*image.file)[offset] : kOpenBus;
}

void RefreshBankBytes(NsfMemory& m, uint32_t first, uint32_t count) {
  for (uint32_t i = first; i < first + count; ++i) m.bank_bytes[i] = ByteAt(m.image, m.bank_map[i]);
}

bool IsBanked(const uint8_t* header) {
  uint8_t any_bank = 0;
  for (uint32_t w = 0; w < kBankWindows; ++w) any_bank |= header[kNsfBankInit + w];
  return any_bank != 0;
}

}  // namespace

uint32_t LoadedOffset(const uint8_t* header, uint32_t file_size, uint32_t address) {
  uint32_t load = header[kNsfLoadAddress] | (header[kNsfLoadAddress + 1] << 8);
  uint32_t offset = 0;
  if (IsBanked(header)) {
    // Each window as SwitchBank fills it with its bank-init value.
    uint32_t pad = load & 0x0FFF;
    uint32_t bank = header[kNsfBankInit + ((address - 0x8000) / kBankSize)];
    uint32_t k = address % kBankSize;
    if (bank == 0 && k < pad) return 0;
    offset = BankDataOffset(bank, pad, k);
  } else {
    // Linear: the data from the load address up, nothing when it is below $8000.
    if (load < 0x8000 || address < load) return 0;
    offset = kNsfHeaderSize + (address - load);
  }
  return offset < file_size ? offset : 0;
}

void SwitchBank(NsfMemory& m, uint32_t window, uint8_t bank) {
  window &= kBankWindows - 1;
  const uint32_t pad = m.image.load_address & 0x0FFF;
  uint32_t* entries = m.bank_map.data() + window * kBankSize;
  // Bank 0 has no data below pad: those entries keep what they held.
  uint32_t first = bank == 0 ? pad : 0;
  // Never below 128: bank 0 starts at k = pad, and pad < 4096 for the others.
  for (uint32_t k = first; k < kBankSize; ++k) {
    uint32_t offset = BankDataOffset(bank, pad, k);
    entries[k] = offset < m.image.size ? offset : 0;
  }
  RefreshBankBytes(m, window * kBankSize + first, kBankSize - first);
}

int16_t BankOfAddress(const NsfMemory& m, uint16_t address) {
  if (address < 0x8000) return -1;
  const uint32_t offset = m.bank_map[address - 0x8000u];
  if (offset < kNsfHeaderSize) return -1;
  // Both layouts put byte k of bank b at BankDataOffset(b, pad, k).
  const uint32_t pad = m.image.load_address & 0x0FFF;
  const uint32_t k = address % kBankSize;
  return static_cast<int16_t>((offset - kNsfHeaderSize + pad - k) / kBankSize);
}

NsfLoad LoadNsfBytes(NsfMemory& m, std::vector<uint8_t> bytes) {
  if (bytes.size() < kNsfHeaderSize) return NsfLoad{"not an NSF file (shorter than 128 bytes)"};
  if (bytes.size() > kNsfMaxVisibleSize) bytes.resize(kNsfMaxVisibleSize);
  NsfImage& image = m.image;
  image = NsfImage{};
  image.size = static_cast<uint32_t>(bytes.size());
  std::memcpy(image.header, bytes.data(), kNsfHeaderSize);
  image.file = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  const uint8_t* h = image.header;
  image.load_address = h[kNsfLoadAddress] | (h[kNsfLoadAddress + 1] << 8);
  image.banked = IsBanked(h);
  for (uint32_t i = 0; i < 0x8000; ++i) m.bank_map[i] = LoadedOffset(h, image.size, 0x8000 + i);
  RefreshBankBytes(m, 0, 0x8000);
  return NsfLoad{};
}

NsfLoad LoadNsfImage(NsfMemory& m, const char* path) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadFileBytes(path, kNsfMaxVisibleSize, bytes, error)) return NsfLoad{error};
  return LoadNsfBytes(m, std::move(bytes));
}

}  // namespace chiptape
