// What the CPU's address space holds for one running tune: both RAMs, the
// driver stub, the NSF image with its bank map, and who listens to its
// register writes. Part of the machine value; copying it copies all of it
// (the image's bytes are shared, never written).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace chiptape {

constexpr uint32_t kNsfHeaderSize = 128;
constexpr uint32_t kBankSize = 4096;
constexpr uint32_t kBankWindows = 8;

// Open bus: what an address with nothing behind it reads, and every address
// of $8000-$FFFF before a file is loaded.
constexpr uint8_t kOpenBus = 0xAA;

// The driver program at $5000: LDA #song / JSR init / RTS / JSR play / RTS.
// The tune driver fills in bytes 1 (the song), 3-4 (init) and 7-8 (play).
using DriverStubBytes = std::array<uint8_t, 10>;
constexpr DriverStubBytes kDriverStubAsBuilt = {0xA9, 0x00, 0x20, 0x00, 0x00, 0x60, 0x20, 0x00, 0x00, 0x60};
// Under the console rules, at $500A: JSR play / RTI, the entry that calls
// play as an interrupt over an init that never returns (bytes 1-2: play).
using InterruptStubBytes = std::array<uint8_t, 4>;
constexpr InterruptStubBytes kInterruptStubAsBuilt = {0x20, 0x00, 0x00, 0x40};
constexpr uint16_t kInterruptStubAddress = 0x500A;

struct NsfImage {
  // The file as read (at most kNsfMaxVisibleSize bytes); null before one is loaded.
  std::shared_ptr<const std::vector<uint8_t>> file;
  uint32_t size = 0;  // file's size, kept beside it for the bound checks
  uint8_t header[kNsfHeaderSize] = {};
  uint32_t load_address = 0;
  bool banked = false;
};

// Called for every write to $4000-$4017 and $5FF8-$5FFF, ignored registers
// included, before the write takes effect.
class BusWriteListener {
 public:
  virtual void OnBusWrite(uint16_t address, uint8_t value) = 0;

 protected:
  ~BusWriteListener() = default;
};

// Which file offset each address of one 4 KB window ($8000 + 4096 w on)
// shows: byte k of the window is the file's at base + k, where base is
// low_base below the load address's padding (load & $0FFF) and high_base
// from it on; an offset below the header's end or past the file's is 0 (see
// BankMapOffset). A window no data reaches has kNoBankData in both.
struct BankWindow {
  int32_t low_base;
  int32_t high_base;
};
// A base that puts every byte of a window below the header: offset 0.
constexpr int32_t kNoBankData = static_cast<int32_t>(kNsfHeaderSize) - static_cast<int32_t>(kBankSize);

// NSF2's IRQ timer, $401B-$401D: a 16-bit reload, counted down one a CPU
// cycle while on, raising its flag and reloading each time it runs out; a
// $401D write turns it on (bit 0) or off and lowers the flag.
struct Nsf2Timer {
  uint16_t reload = 0;
  uint32_t counter = 0;
  bool on = false;
  bool flag = false;
};

// What a tune's writes ask for beyond the default rules, by bit.
enum ConsoleFeature : uint8_t {
  kFeatureSweep = 1,     // $4001/$4005 with the sweep on and a shift
  kFeatureEnvelope = 2,  // $4000/$4004/$400C with bit 4 clear: a decaying envelope
  kFeatureLength = 4,    // $4000/$4004/$400C with bit 5 clear: a length counter that runs
  kFeatureNoiseMode = 8,  // $400E with bit 7 set
};

struct NsfMemory {
  NsfMemory() {
    bank_bytes.fill(kOpenBus);
    bank_windows.fill(BankWindow{kNoBankData, kNoBankData});
  }

  std::array<uint8_t, 2048> work_ram{};
  std::array<uint8_t, 8192> extra_ram{};
  DriverStubBytes stub = kDriverStubAsBuilt;
  InterruptStubBytes interrupt_stub = kInterruptStubAsBuilt;
  NsfImage image;
  // The bank map: the file offset of every CPU address $8000-$FFFF, window
  // by window (BankMapOffset reads it).
  std::array<BankWindow, kBankWindows> bank_windows;
  // The byte each of those addresses shows (index = address - $8000): the
  // file byte at its offset. An address no data reaches has offset 0 and so
  // shows the file's first byte; only before any file is loaded do they read
  // kOpenBus. Kept in step with the map so that the CPU's reads of the NSF
  // data are one lookup (BusMap.DataReadsFollowTheBankMap,
  // DataReadsStayInStepWithBankSwitches).
  std::array<uint8_t, 0x8000> bank_bytes;
  Nsf2Timer irq_timer;  // under the console rules
  // Sees the register writes; null for none. Not owned.
  BusWriteListener* listener = nullptr;
  // Whether the tune has asked for the DPCM voice, which the default rules
  // do not play: a write to $4010-$4013 or one to $4015 with bit 4 set.
  bool dpcm_written = false;
  // What else the tune has asked for that only the console rules play
  // (ConsoleFeature bits), seen in its writes under the default rules.
  uint8_t console_features = 0;
};

}  // namespace chiptape
