// The NSF file in memory and the bank map: which file byte the CPU sees at
// every address of $8000-$FFFF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kNsfHeaderSize = 128;
constexpr uint32_t kBankSize = 4096;
constexpr uint32_t kBankWindows = 8;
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

// Open bus: what an address with nothing behind it reads, and every address
// of $8000-$FFFF before a file is loaded.
constexpr uint8_t kOpenBus = 0xAA;

struct NsfImageData {
  std::vector<uint8_t> file;  // the file as read (at most kNsfMaxVisibleSize bytes)
  uint32_t size = 0;          // file.size(), kept beside it for the bus's bound check
  uint8_t header[kNsfHeaderSize] = {};
  uint32_t load_address = 0;
  bool banked = false;
};

extern NsfImageData NsfImage;
// One file offset per CPU address $8000-$FFFF (index = address - $8000).
extern uint32_t BankMap[0x8000];
// The byte each of those addresses shows: the file byte at its BankMap
// offset. An address no data reaches has offset 0 and so shows the file's
// first byte; only before any file is loaded do they read kOpenBus. Kept in
// step with BankMap so that the CPU's reads of the NSF data are one lookup
// (BusMap.DataReadsFollowTheBankMap, DataReadsStayInStepWithBankSwitches).
extern uint8_t BankBytes[0x8000];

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
// where no data reaches. LoadNsfBytes builds BankMap by this rule.
uint32_t LoadedOffset(const uint8_t* header, uint32_t file_size, uint32_t address);

enum class NsfLoadStatus { kOk, kCannotRead, kTooShort };

// Takes the whole file's bytes; on success fills NsfImage and builds BankMap.
// On failure nothing changes.
NsfLoadStatus LoadNsfBytes(std::vector<uint8_t> bytes);

// Reads the file at path and loads it. On failure sets error to a reason fit
// to follow the file name in a message ("No such file or directory",
// "not an NSF file (shorter than 128 bytes)").
bool LoadNsfImage(const char* path, std::string& error);

// Maps bank (0-255) into window (0-7), as a write to $5FF8 + window does.
void SwitchBank(uint32_t window, uint8_t bank);

// Back to the program-start state: no file, all offsets 0.
void ResetNsfImage();
