// The NSF file in memory and the bank map: which file byte the CPU sees at
// every address of $8000-$FFFF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nsf/nsf_memory.h"

namespace chiptape {

// No bank can reach past this offset, so a longer file is held only this far.
constexpr uint32_t kNsfMaxVisibleSize = kNsfHeaderSize + 256 * kBankSize;

// Header offsets: the machine uses the song numbers, the addresses and the
// bank-init bytes; the rest is shown to users.
constexpr int kNsfVersion = 5;
constexpr int kNsfSongCount = 6;
constexpr int kNsfStartingSong = 7;
constexpr int kNsfLoadAddress = 8;
constexpr int kNsfInitAddress = 10;
constexpr int kNsfPlayAddress = 12;
constexpr int kNsfTitle = 0x0E, kNsfArtist = 0x2E, kNsfCopyright = 0x4E, kNsfTextSize = 32;
constexpr int kNsfNtscSpeed = 0x6E;
constexpr int kNsfBankInit = 0x70;
constexpr int kNsfPalSpeed = 0x78;
constexpr int kNsfVideo = 0x7A;
constexpr int kNsfExpansion = 0x7B;

// The song a header asks to start with, zero-based: byte 7 - 1, or 0 when
// byte 7 is 0.
inline uint8_t StartingSongOf(const uint8_t* header) {
  uint8_t first = header[kNsfStartingSong];
  return first == 0 ? 0 : first - 1;
}

// The file offset where bank (0-255) puts the byte k (0-4095) of its window,
// for a file whose load address has pad = load & $0FFF. Bank 0 has no data
// below pad: the caller skips k < pad for it.
inline uint32_t BankDataOffset(uint32_t bank, uint32_t pad, uint32_t k) {
  return kNsfHeaderSize + bank * kBankSize - pad + k;
}

// The file offset that address ($8000-$FFFF) shows right after a file of
// file_size bytes with this header is loaded, before any bank switch; 0
// where no data reaches. LoadNsfBytes builds the bank map by this rule.
uint32_t LoadedOffset(const uint8_t* header, uint32_t file_size, uint32_t address);

// The file offset that address ($8000-$FFFF) shows now: the bank map's entry
// for it; 0 where no data reaches.
uint32_t BankMapOffset(const NsfMemory& memory, uint32_t address);

// Whether an image could be loaded, as every reader says it: the refusal
// (fit to follow the file's name in a message), empty when it was loaded.
struct NsfLoad {
  std::string refusal;
  bool ok() const { return refusal.empty(); }
};

// Takes the whole file's bytes into memory's image and builds its bank map
// afresh. When refused nothing changes.
NsfLoad LoadNsfBytes(NsfMemory& memory, std::vector<uint8_t> bytes);

// Reads the file at path and loads it. The refusal is the system's reason
// ("No such file or directory") or the loader's ("not an NSF file (shorter
// than 128 bytes)").
NsfLoad LoadNsfImage(NsfMemory& memory, const char* path);

// Maps bank (0-255) into window (0-7), as a write to $5FF8 + window does:
// byte k of the window becomes the file's at BankDataOffset(bank, pad, k)
// (0 past the file's end), except that bank 0 leaves the entries below pad
// as they were. A window at a time, its bytes copied whole and nothing done
// when the bank is there already; equals that rule entry by entry
// (NsfImageTest.SwitchesFollowThePlainRuleEntryByEntry).
void SwitchBank(NsfMemory& memory, uint32_t window, uint8_t bank);

// The 4 KB bank of the file that the byte at address ($8000-$FFFF) comes
// from, numbered as the bank registers number them (bank 0 holds the data
// from the load address's 4 KB page on): in a banked tune the bank its window
// holds; in a linear one the bank the address would be in. -1 where no file
// data is mapped.
int16_t BankOfAddress(const NsfMemory& memory, uint16_t address);

}  // namespace chiptape
