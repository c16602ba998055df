// Loading the NSF file and keeping its bank map.
#include "nsf/nsf_image.h"

#include <cstring>
#include <utility>

#include "common/read_file.h"

NsfImageData NsfImage;
uint32_t BankMap[0x8000];
uint8_t BankBytes[0x8000];

namespace {

uint32_t Pad() { return NsfImage.load_address & 0x0FFF; }

uint8_t ByteAt(uint32_t offset) { return offset < NsfImage.size ? NsfImage.file[offset] : kOpenBus; }

void RefreshBankBytes(uint32_t first, uint32_t count) {
  for (uint32_t i = first; i < first + count; ++i) BankBytes[i] = ByteAt(BankMap[i]);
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

void SwitchBank(uint32_t window, uint8_t bank) {
  window &= kBankWindows - 1;
  uint32_t pad = Pad();
  uint32_t* entries = BankMap + window * kBankSize;
  // Bank 0 has no data below pad: those entries keep what they held.
  uint32_t first = bank == 0 ? pad : 0;
  // Never below 128: bank 0 starts at k = pad, and pad < 4096 for the others.
  for (uint32_t k = first; k < kBankSize; ++k) {
    uint32_t offset = BankDataOffset(bank, pad, k);
    entries[k] = offset < NsfImage.size ? offset : 0;
  }
  RefreshBankBytes(window * kBankSize + first, kBankSize - first);
}

NsfLoadStatus LoadNsfBytes(std::vector<uint8_t> bytes) {
  if (bytes.size() < kNsfHeaderSize) return NsfLoadStatus::kTooShort;
  if (bytes.size() > kNsfMaxVisibleSize) bytes.resize(kNsfMaxVisibleSize);
  ResetNsfImage();
  NsfImage.file = std::move(bytes);
  NsfImage.size = static_cast<uint32_t>(NsfImage.file.size());
  std::memcpy(NsfImage.header, NsfImage.file.data(), kNsfHeaderSize);
  const uint8_t* h = NsfImage.header;
  NsfImage.load_address = h[kNsfLoadAddress] | (h[kNsfLoadAddress + 1] << 8);
  NsfImage.banked = IsBanked(h);
  for (uint32_t i = 0; i < 0x8000; ++i) BankMap[i] = LoadedOffset(h, NsfImage.size, 0x8000 + i);
  RefreshBankBytes(0, 0x8000);
  return NsfLoadStatus::kOk;
}

bool LoadNsfImage(const char* path, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, kNsfMaxVisibleSize, bytes, error)) return false;
  if (LoadNsfBytes(std::move(bytes)) == NsfLoadStatus::kTooShort) {
    error = "not an NSF file (shorter than 128 bytes)";
    return false;
  }
  return true;
}

void ResetNsfImage() {
  NsfImage = NsfImageData{};
  std::memset(BankMap, 0, sizeof BankMap);
  std::memset(BankBytes, kOpenBus, sizeof BankBytes);  // no file
}
