// Loading the NSF file and keeping its bank map.
#include "nsf/nsf_image.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/read_file.h"

namespace chiptape {

namespace {

bool IsBanked(const uint8_t* header) {
  uint8_t any_bank = 0;
  for (uint32_t w = 0; w < kBankWindows; ++w) any_bank |= header[kNsfBankInit + w];
  return any_bank != 0;
}

uint32_t PadOf(uint32_t load) { return load & 0x0FFF; }

// The base of bank (0-255) in a window: its byte k is at base + k.
int32_t BankBase(uint32_t bank, uint32_t pad) { return static_cast<int32_t>(BankDataOffset(bank, 0, 0)) - static_cast<int32_t>(pad); }

// The base window (0-7) has right after the file is loaded.
int32_t LoadedBase(const uint8_t* header, uint32_t window) {
  const uint32_t load = header[kNsfLoadAddress] | (header[kNsfLoadAddress + 1] << 8);
  // Banked: each window as SwitchBank fills it with its bank-init value
  // (bank 0's entries below the pad lie below the header's end, so 0).
  if (IsBanked(header)) return BankBase(header[kNsfBankInit + window], PadOf(load));
  // Linear: the data from the load address up, nothing when it is below $8000.
  if (load < 0x8000) return kNoBankData;
  return static_cast<int32_t>(kNsfHeaderSize + 0x8000 + window * kBankSize) - static_cast<int32_t>(load);
}

// The offset byte k of a window with this base shows in a file of size bytes.
uint32_t EntryOffset(int32_t base, uint32_t k, uint32_t size) {
  const int64_t offset = int64_t{base} + k;
  return offset >= kNsfHeaderSize && offset < size ? static_cast<uint32_t>(offset) : 0;
}

// Bytes from..4095 of window w as a window of this base shows them: the
// file's bytes, one copy, where the offsets lie inside it, and the byte that
// offset 0 shows elsewhere.
void FillWindowBytes(NsfMemory& m, uint32_t window, int32_t base, uint32_t from) {
  uint8_t* bytes = m.bank_bytes.data() + window * kBankSize;
  const NsfImage& image = m.image;
  const uint8_t outside = image.size > 0 ? (*image.file)[0] : kOpenBus;
  const int64_t first = std::clamp<int64_t>(int64_t{kNsfHeaderSize} - base, from, kBankSize);
  const int64_t end = std::clamp<int64_t>(int64_t{image.size} - base, first, kBankSize);
  std::memset(bytes + from, outside, static_cast<size_t>(first - from));
  if (end > first) std::memcpy(bytes + first, image.file->data() + base + first, static_cast<size_t>(end - first));
  std::memset(bytes + end, outside, static_cast<size_t>(kBankSize - end));
}

}  // namespace

uint32_t LoadedOffset(const uint8_t* header, uint32_t file_size, uint32_t address) {
  const uint32_t i = address - 0x8000;
  return EntryOffset(LoadedBase(header, i / kBankSize), i % kBankSize, file_size);
}

uint32_t BankMapOffset(const NsfMemory& m, uint32_t address) {
  const uint32_t i = address - 0x8000;
  const uint32_t k = i % kBankSize;
  const BankWindow& window = m.bank_windows[(i / kBankSize) % kBankWindows];
  return EntryOffset(k < PadOf(m.image.load_address) ? window.low_base : window.high_base, k, m.image.size);
}

void SwitchBank(NsfMemory& m, uint32_t window, uint8_t bank) {
  window &= kBankWindows - 1;
  const uint32_t pad = PadOf(m.image.load_address);
  const int32_t base = BankBase(bank, pad);
  BankWindow& entries = m.bank_windows[window];
  // Bank 0 has no data below pad: those entries keep what they held.
  if (bank == 0) {
    if (entries.high_base == base) return;
    entries.high_base = base;
    FillWindowBytes(m, window, base, pad);
    return;
  }
  if (entries.low_base == base && entries.high_base == base) return;
  entries = BankWindow{base, base};
  FillWindowBytes(m, window, base, 0);
}

int16_t BankOfAddress(const NsfMemory& m, uint16_t address) {
  if (address < 0x8000) return -1;
  const uint32_t offset = BankMapOffset(m, address);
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
  for (uint32_t w = 0; w < kBankWindows; ++w) {
    const int32_t base = LoadedBase(h, w);
    m.bank_windows[w] = BankWindow{base, base};
    FillWindowBytes(m, w, base, 0);
  }
  return NsfLoad{};
}

NsfLoad LoadNsfImage(NsfMemory& m, const char* path) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadFileBytes(path, kNsfMaxVisibleSize, bytes, error)) return NsfLoad{error};
  return LoadNsfBytes(m, std::move(bytes));
}

}  // namespace chiptape
