// The NSF image and its bank map: which file byte each CPU address shows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "nsf/nsf_image.h"
#include "nsf/nsf_memory.h"

using namespace chiptape;

namespace {

// A file of header + data_size bytes; data byte k is the low byte of k + 1 so
// that offsets can be told apart.
std::vector<uint8_t> MakeNsf(uint16_t load, uint32_t data_size,
                             std::vector<uint8_t> banks = std::vector<uint8_t>(8, 0)) {
  // Header bytes not set below stay zero, so a test sees only the fields it asks for.
  std::vector<uint8_t> bytes(kNsfHeaderSize + data_size, 0);
  std::memcpy(bytes.data(), "NESM\x1a", 5);
  // The load address is stored low byte first: 0x8A00 becomes 0x00, 0x8A.
  bytes[kNsfLoadAddress] = load & 0xFF;
  bytes[kNsfLoadAddress + 1] = load >> 8;
  // Reads eight entries, so a caller's banks must hold at least that many. The default, all zero,
  // gives a linear file.
  for (int w = 0; w < 8; ++w) bytes[kNsfBankInit + w] = banks[w];
  // The value wraps every 256 bytes, so offsets a multiple of 256 apart hold the same byte.
  for (uint32_t k = 0; k < data_size; ++k) bytes[kNsfHeaderSize + k] = static_cast<uint8_t>(k + 1);
  return bytes;
}

// gtest builds a new fixture for each test, so no bank map carries over from one to the next.
// Loads within one test do share the memory.
class NsfImageTest : public ::testing::Test {
 protected:
  uint32_t OffsetAt(uint32_t address) const { return BankMapOffset(memory, address); }

  NsfMemory memory;
};

TEST_F(NsfImageTest, LinearFileMapsFromTheLoadAddressToTheEndOfTheData) {
  ASSERT_TRUE(LoadNsfBytes(memory, MakeNsf(0x8000, 100)).ok());
  EXPECT_FALSE(memory.image.banked);
  // 128 header bytes and 100 of data. Offsets count from the start of the file, so the first data
  // byte is 128, and 0 stands for an address with no data.
  EXPECT_EQ(memory.image.size, 228u);
  EXPECT_EQ(OffsetAt(0x8000), 128u);
  // The last data byte: 0x63 is 99, and 128 + 99 = 227. One address on, the offset would equal the
  // size, so the entry is 0.
  EXPECT_EQ(OffsetAt(0x8063), 227u);
  EXPECT_EQ(OffsetAt(0x8064), 0u);
  EXPECT_EQ(OffsetAt(0xFFFF), 0u);
}

TEST_F(NsfImageTest, LinearFileAboveTheWindowStartLeavesTheLowAddressesAtZero) {
  ASSERT_TRUE(LoadNsfBytes(memory, MakeNsf(0xC000, 0x100)).ok());
  EXPECT_EQ(OffsetAt(0xBFFF), 0u);
  EXPECT_EQ(OffsetAt(0xC000), 128u);
  EXPECT_EQ(OffsetAt(0xC0FF), 128u + 0xFF);
}

TEST_F(NsfImageTest, LinearMappingStopsAtTheTopOfTheAddressSpace) {
  // The data would run to 0x10FFF. Only its first 0x1000 bytes fit below the top, so 0xFFFF shows
  // data byte 0x0FFF.
  ASSERT_TRUE(LoadNsfBytes(memory, MakeNsf(0xF000, 0x2000)).ok());
  EXPECT_EQ(OffsetAt(0xFFFF), 128u + 0x0FFF);
  EXPECT_EQ(OffsetAt(0xEFFF), 0u);
}

TEST_F(NsfImageTest, LinearFileLoadedBelowTheWindowMapsNothing) {
  // By its length the data would reach 0x9FFF, inside the window, yet a linear load from below
  // 0x8000 enters nothing.
  ASSERT_TRUE(LoadNsfBytes(memory, MakeNsf(0x6000, 0x4000)).ok());
  for (uint32_t a = 0x8000; a <= 0xFFFF; ++a) ASSERT_EQ(OffsetAt(a), 0u) << a;
}

TEST_F(NsfImageTest, BankedFileHonoursThePadOfTheLoadAddress) {
  // The pad is the load address's low 12 bits, 0xA00 = 2560. Bank 0 thus holds only 4096 - 2560 =
  // 1536 data bytes, at offsets 128 to 1663, and each later bank starts 2560 bytes earlier than it
  // would without a pad.
  ASSERT_TRUE(LoadNsfBytes(memory, MakeNsf(0x8A00, 8 * 4096, {0, 1, 2, 3, 4, 5, 6, 7})).ok());
  EXPECT_TRUE(memory.image.banked);
  EXPECT_EQ(OffsetAt(0x8000), 0u);
  EXPECT_EQ(OffsetAt(0x89FF), 0u);
  EXPECT_EQ(OffsetAt(0x8A00), 128u);
  EXPECT_EQ(OffsetAt(0x8FFF), 1663u);
  EXPECT_EQ(OffsetAt(0x9000), 1664u);  // 128 + 4096 - 2560
  EXPECT_EQ(OffsetAt(0xA000), 128u + 2 * 4096 - 2560);
}

TEST_F(NsfImageTest, BankedFileWithoutPadFillsWholeWindows) {
  // Windows take their banks in the order of the init bytes, and several may show the same one:
  // 0xA000 to 0xEFFF all show bank 0 here.
  ASSERT_TRUE(LoadNsfBytes(memory, MakeNsf(0x8000, 8 * 4096, {3, 1, 0, 0, 0, 0, 0, 2})).ok());
  EXPECT_EQ(OffsetAt(0x8000), 128u + 3 * 4096);
  EXPECT_EQ(OffsetAt(0x8FFF), 128u + 3 * 4096 + 4095);
  EXPECT_EQ(OffsetAt(0x9000), 128u + 4096);
  EXPECT_EQ(OffsetAt(0xA000), 128u);
  EXPECT_EQ(OffsetAt(0xF000), 128u + 2 * 4096);
}

TEST_F(NsfImageTest, OnlyTheLastBankInitByteSetMakesAFileBanked) {
  // Seven zeros and a 5: the zero bytes then mean bank 0, not an empty window.
  ASSERT_TRUE(LoadNsfBytes(memory, MakeNsf(0x8000, 8 * 4096, {0, 0, 0, 0, 0, 0, 0, 5})).ok());
  EXPECT_TRUE(memory.image.banked);
  for (uint32_t w = 0; w < 7; ++w) EXPECT_EQ(OffsetAt(0x8000 + w * 0x1000), 128u) << w;
  EXPECT_EQ(OffsetAt(0xF000), 128u + 5 * 4096);
}

TEST_F(NsfImageTest, BankZeroKeepsThePadEntriesOfThePreviousBank) {
  ASSERT_TRUE(LoadNsfBytes(memory, MakeNsf(0x8A00, 8 * 4096, {3, 1, 2, 3, 4, 5, 6, 7})).ok());
  uint32_t bank3_at_start = OffsetAt(0x8000);
  // 128 + 12288 - 2560 = 9856. Bank 3 fills its window from the first entry, so there is something
  // in the pad for bank 0 to leave behind.
  EXPECT_EQ(bank3_at_start, 128u + 3 * 4096 - 2560);
  // Bank 0 has no data for the first 2560 entries, so the switch writes from 0x8A00 on and those
  // before it go on showing bank 3.
  SwitchBank(memory, 0, 0);
  EXPECT_EQ(OffsetAt(0x8000), bank3_at_start);
  EXPECT_EQ(OffsetAt(0x89FF), bank3_at_start + 0x9FF);
  EXPECT_EQ(OffsetAt(0x8A00), 128u);
}

TEST_F(NsfImageTest, OffsetsPastTheEndOfTheFileAreEnteredAsZero) {
  // Bank 1 is half there, bank 9 not at all.
  ASSERT_TRUE(LoadNsfBytes(memory, MakeNsf(0x8000, 4096 + 2048)).ok());
  SwitchBank(memory, 1, 1);
  EXPECT_EQ(OffsetAt(0x9000), 128u + 4096);
  EXPECT_EQ(OffsetAt(0x97FF), 128u + 4096 + 2047);
  // 128 + 4096 + 2048 = 6272 is the file's size, the first offset outside it.
  EXPECT_EQ(OffsetAt(0x9800), 0u);
  SwitchBank(memory, 2, 9);
  for (uint32_t a = 0xA000; a <= 0xAFFF; ++a) ASSERT_EQ(OffsetAt(a), 0u);
}

TEST_F(NsfImageTest, ALinearFileStillObeysBankWrites) {
  ASSERT_TRUE(LoadNsfBytes(memory, MakeNsf(0x8000, 3 * 4096)).ok());
  // The data ends at 0xAFFF, so window 7 was empty until this switch filled it with the third
  // bank.
  SwitchBank(memory, 7, 2);
  EXPECT_EQ(OffsetAt(0xF000), 128u + 2 * 4096);
}

// SwitchBank's plain rule, entry by entry, on a map of offsets of its own.
void PlainSwitch(std::vector<uint32_t>& offsets, uint32_t load, uint32_t size, uint32_t window, uint8_t bank) {
  const uint32_t pad = load & 0x0FFF;
  // Window numbers wrap round the windows there are, so the write below stays inside the map.
  window &= kBankWindows - 1;
  // Under bank 0 the entries below the pad would point before the data, so they are skipped and
  // keep their old offsets.
  for (uint32_t k = bank == 0 ? pad : 0; k < kBankSize; ++k) {
    const uint32_t offset = BankDataOffset(bank, pad, k);
    offsets[window * kBankSize + k] = offset < size ? offset : 0;
  }
}

// Switches to the bank already there, to bank 0 over a padded window and
// back, to banks half or wholly past the file's end, on banked and linear
// files: every address shows the offset and the byte the plain rule gives.
TEST_F(NsfImageTest, SwitchesFollowThePlainRuleEntryByEntry) {
  struct File {
    uint16_t load;
    uint32_t data_size;
    std::vector<uint8_t> banks;
  };
  // With pad 0xA00 the first file's bank 5 ends at entry 3560 and bank 6 lies wholly past the end.
  // The second has 17 bytes of bank 3. The last two are linear: one with a pad of 0x123, one
  // loaded below the window.
  const File files[] = {
      {0x8A00, 5 * 4096 + 1000, {0, 1, 2, 3, 4, 5, 0, 1}},
      {0x8000, 3 * 4096 + 17, {3, 1, 0, 0, 0, 0, 0, 2}},
      {0xC123, 0x3000, std::vector<uint8_t>(8, 0)},
      {0x6000, 0x4000, std::vector<uint8_t>(8, 0)},
  };
  // A fixed seed, so a failing round comes up again on the next run.
  std::mt19937 random(11);
  for (const File& f : files) {
    std::vector<uint8_t> bytes = MakeNsf(f.load, f.data_size, f.banks);
    bytes[0] = 0x4E;
    ASSERT_TRUE(LoadNsfBytes(memory, bytes).ok());
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    std::vector<uint32_t> offsets(0x8000);
    // The model starts from the loader's own offsets, so this test checks the switches and leaves
    // the first mapping to the tests above.
    for (uint32_t a = 0; a < 0x8000; ++a) offsets[a] = LoadedOffset(bytes.data(), size, 0x8000 + a);
    // Zero is listed twice, so that bank 0, the one that keeps pad entries, comes up more often.
    const uint8_t choices[] = {0, 0, 1, 2, 3, 5, 6, 255};
    for (int round = 0; round < 400; ++round) {
      const uint32_t window = random() % 3;  // few windows, so that banks repeat
      const uint8_t bank = choices[random() % 8];
      SwitchBank(memory, window, bank);
      PlainSwitch(offsets, f.load, size, window, bank);
      // Every 50th round compares all 0x8000 addresses, which catches a switch that writes outside
      // its own window. The others compare just the window switched.
      const bool whole = round % 50 == 0;
      for (uint32_t a = whole ? 0 : window * kBankSize; a < (whole ? 0x8000 : (window + 1) * kBankSize); ++a) {
        ASSERT_EQ(OffsetAt(0x8000 + a), offsets[a]) << f.load << " " << round << " " << a;
        // Where the offset is 0, the address shows the file's first byte, not a zero.
        ASSERT_EQ(memory.bank_bytes[a], bytes[offsets[a]]) << f.load << " " << round << " " << a;
      }
    }
  }
}

TEST_F(NsfImageTest, HeaderFieldsAreCopied) {
  std::vector<uint8_t> bytes = MakeNsf(0x8123, 16);
  bytes[kNsfStartingSong] = 3;
  ASSERT_TRUE(LoadNsfBytes(memory, bytes).ok());
  EXPECT_EQ(memory.image.load_address, 0x8123u);
  EXPECT_EQ(memory.image.header[kNsfStartingSong], 3);
  EXPECT_EQ(0, std::memcmp(memory.image.header, bytes.data(), kNsfHeaderSize));
}

TEST_F(NsfImageTest, AFileShorterThanAHeaderIsRefusedAndChangesNothing) {
  ASSERT_TRUE(LoadNsfBytes(memory, MakeNsf(0x8000, 100)).ok());
  // 127 bytes is one short of a header. The checks after it find the earlier file's size and map
  // still in place.
  EXPECT_EQ(LoadNsfBytes(memory, std::vector<uint8_t>(127, 0)).refusal, "not an NSF file (shorter than 128 bytes)");
  EXPECT_EQ(memory.image.size, 228u);
  EXPECT_EQ(OffsetAt(0x8000), 128u);
}

TEST_F(NsfImageTest, AFileLongerThanAnyBankCanReachIsHeldOnlyThatFar) {
  // A bank number is one byte, so 255 is the highest and the data of banks 256 to 299 can never be
  // shown.
  ASSERT_TRUE(LoadNsfBytes(memory, MakeNsf(0x8000, 300 * 4096, {255, 0, 0, 0, 0, 0, 0, 1})).ok());
  EXPECT_EQ(memory.image.size, kNsfMaxVisibleSize);
  // The last byte of bank 255, which the cut must still keep.
  EXPECT_EQ(OffsetAt(0x8FFF), 128u + 255 * 4096 + 4095);
}

TEST_F(NsfImageTest, FileLayerReportsTheReason) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("nsf_image_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  NsfLoad load = LoadNsfImage(memory, (dir / "missing.nsf").c_str());
  EXPECT_FALSE(load.ok());
  // This text and the one for a directory are the system's own messages for ENOENT and EISDIR.
  EXPECT_EQ(load.refusal, "No such file or directory");
  load = LoadNsfImage(memory, dir.c_str());
  EXPECT_FALSE(load.ok());
  EXPECT_EQ(load.refusal, "Is a directory");

  fs::path short_file = dir / "short.nsf";
  std::FILE* f = std::fopen(short_file.c_str(), "wb");
  std::fwrite("NESM", 1, 4, f);
  // Closing writes out the buffered bytes, so it must come before the load reads the file.
  std::fclose(f);
  load = LoadNsfImage(memory, short_file.c_str());
  EXPECT_FALSE(load.ok());
  EXPECT_EQ(load.refusal, "not an NSF file (shorter than 128 bytes)");

  fs::path good = dir / "good.nsf";
  std::vector<uint8_t> bytes = MakeNsf(0x8000, 10);
  f = std::fopen(good.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  EXPECT_TRUE(LoadNsfImage(memory, good.c_str()).ok());
  EXPECT_EQ(memory.image.size, 138u);
  // The checks above are EXPECTs, which go on after a failure, so the directory is still removed.
  fs::remove_all(dir);
}

}  // namespace
