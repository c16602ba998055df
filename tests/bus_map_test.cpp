// The memory bus's address map: RAM and its mirrors, the registers, the
// driver stub, the bank registers, the NSF data and the write listener.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "nsf/memory_bus.h"
#include "nsf/nsf_image.h"
#include "nsf/tune_driver.h"
#include "playback/machine.h"
#include "sound/sound_registers.h"

using namespace chiptape;

namespace {

class BusMap : public ::testing::Test {
 protected:
  uint8_t BusRead(uint16_t address) { return m.Bus().Read(address); }
  void BusWrite(uint16_t address, uint8_t value) { m.Bus().Write(address, value); }

  Machine m;
};

// A file with pad 0 whose data byte at offset 128 + i is (i * 13 + 5) & 255,
// with the given bank-init bytes.
std::vector<uint8_t> NsfFile(uint32_t data_size, std::vector<uint8_t> banks = {}) {
  std::vector<uint8_t> file(kNsfHeaderSize + data_size, 0);
  file[kNsfLoadAddress + 1] = 0x80;
  for (size_t w = 0; w < banks.size(); ++w) file[kNsfBankInit + w] = banks[w];
  for (uint32_t i = 0; i < data_size; ++i)
    file[kNsfHeaderSize + i] = static_cast<uint8_t>(i * 13 + 5);
  return file;
}

TEST_F(BusMap, WorkRamIsMirroredFourTimes) {
  BusWrite(0x0800, 0x42);
  for (uint16_t a : {0x0000, 0x0800, 0x1000, 0x1800}) EXPECT_EQ(BusRead(a), 0x42) << a;
  BusWrite(0x1FFF, 0x17);
  EXPECT_EQ(m.memory.work_ram[0x07FF], 0x17);
  EXPECT_EQ(BusRead(0x2000), kOpenBus);
}

TEST_F(BusMap, ExtraRamCoversSixToSevenFFF) {
  BusWrite(0x6000, 0x11);
  BusWrite(0x7FFF, 0x22);
  EXPECT_EQ(BusRead(0x6000), 0x11);
  EXPECT_EQ(BusRead(0x7FFF), 0x22);
  EXPECT_EQ(m.memory.extra_ram[0x1FFF], 0x22);
  BusWrite(0x8000, 0x33);  // not extra RAM, and the data is never written
  EXPECT_EQ(BusRead(0x8000), kOpenBus);
  EXPECT_EQ(m.memory.extra_ram[0x0000], 0x11);
  BusWrite(0x5FF7, 0x44);
  EXPECT_EQ(m.memory.extra_ram[0x1FF7], 0);
}

TEST_F(BusMap, RegistersReadAsTheMapSays) {
  struct Read {
    uint16_t address;
    uint8_t value;
  };
  const Read reads[] = {
      {0x2000, 0xAA}, {0x2001, 0xAA}, {0x2002, 0x00}, {0x2003, 0xAA}, {0x200A, 0xAA},
      {0x3FFA, 0xAA}, {0x4000, 0xAA}, {0x4003, 0xAA}, {0x4014, 0xAA}, {0x4016, 0xAA},
      {0x4017, 0xAA}, {0x4018, 0xAA}, {0x4FFF, 0xAA}, {0x5000, 0xA9}, {0x5002, 0x20},
      {0x5005, 0x60}, {0x5009, 0x60}, {0x500A, 0xAA}, {0x5FF8, 0xAA}, {0x5FFF, 0xAA},
  };
  for (uint16_t bank = 0x5FF8; bank <= 0x5FFF; ++bank) BusWrite(bank, 1);
  for (uint16_t a = 0x4000; a <= 0x4017; ++a) {
    if (a != 0x4015) BusWrite(a, 0x5A);
  }
  for (const Read& r : reads) EXPECT_EQ(BusRead(r.address), r.value) << std::hex << r.address;
}

TEST_F(BusMap, SoundStatusReadsTheEnabledVoices) {
  EXPECT_EQ(BusRead(0x4015), 0);
  WriteSoundEnable(m.sound, 0x05);
  EXPECT_EQ(BusRead(0x4015), 0x05);
  BusWrite(0x4015, 0xFA);
  EXPECT_EQ(BusRead(0x4015), 0x0A);
}

TEST_F(BusMap, StubIsReadOnly) {
  m.memory.stub[1] = 3;
  BusWrite(0x5001, 7);
  BusWrite(0x5000, 0);
  EXPECT_EQ(BusRead(0x5001), 3);
  EXPECT_EQ(BusRead(0x5000), 0xA9);
  m.memory.stub[1] = 0x99;
  m = Machine{};
  const uint8_t as_built[10] = {0xA9, 0x00, 0x20, 0x00, 0x00, 0x60, 0x20, 0x00, 0x00, 0x60};
  EXPECT_EQ(std::memcmp(m.memory.stub.data(), as_built, sizeof as_built), 0);
}

// Each sound register write through the bus has exactly the effect of the
// register's own operation; the rest of $4000-$4017 have none.
TEST_F(BusMap, SoundRegisterWritesReachTheirOperations) {
  struct Target {
    uint16_t address;
    void (*write)(SoundState&, uint8_t);
  };
  const Target targets[] = {
      {0x4000, WritePulse1Control},      {0x4002, WritePulse1PeriodLow},
      {0x4003, WritePulse1PeriodHigh},   {0x4004, WritePulse2Control},
      {0x4006, WritePulse2PeriodLow},    {0x4007, WritePulse2PeriodHigh},
      {0x4008, WriteTriangleLinear},     {0x400A, WriteTrianglePeriodLow},
      {0x400B, WriteTrianglePeriodHigh}, {0x400C, WriteNoiseVolume},
      {0x400E, WriteNoisePeriod},        {0x4015, WriteSoundEnable},
  };
  auto snapshot = [this] {
    std::vector<uint8_t> bytes(sizeof m.sound.registers);
    std::memcpy(bytes.data(), &m.sound.registers, sizeof m.sound.registers);
    return bytes;
  };
  const auto reset_state = snapshot();
  for (uint16_t a = 0x4000; a <= 0x4017; ++a) {
    SCOPED_TRACE(a);
    const Target* target = nullptr;
    for (const Target& t : targets) {
      if (t.address == a) target = &t;
    }
    m.sound.registers = SoundRegisterFile{};
    if (target != nullptr) target->write(m.sound, 0xFB);
    const auto direct = snapshot();
    m.sound.registers = SoundRegisterFile{};
    BusWrite(a, 0xFB);
    EXPECT_EQ(snapshot(), direct);
    if (target == nullptr) {
      EXPECT_EQ(snapshot(), reset_state);
    }
  }
}

TEST_F(BusMap, ClearRamZeroesBothRams) {
  for (uint16_t a = 0; a < 0x0800; ++a) BusWrite(a, 0xFF);
  for (uint16_t a = 0x6000; a < 0x8000; ++a) BusWrite(a, 0xFF);
  ClearRam(m.memory);
  for (uint32_t a = 0; a < 0x2000; ++a) ASSERT_EQ(BusRead(static_cast<uint16_t>(a)), 0) << a;
  for (uint32_t a = 0x6000; a < 0x8000; ++a) ASSERT_EQ(BusRead(static_cast<uint16_t>(a)), 0) << a;
}

TEST_F(BusMap, DataReadsFollowTheBankMap) {
  // No file: every data address is open bus.
  EXPECT_EQ(BusRead(0x8000), kOpenBus);
  EXPECT_EQ(BusRead(0xFFFF), kOpenBus);
  ASSERT_TRUE(LoadNsfBytes(m.memory, NsfFile(100)).ok());
  EXPECT_EQ(BusRead(0x8000), 5);
  EXPECT_EQ(BusRead(0x8063), static_cast<uint8_t>(99 * 13 + 5));
  EXPECT_EQ(BusRead(0x8064), 0);  // unmapped: the file's first byte
  // A linear file still obeys the bank registers.
  ASSERT_TRUE(LoadNsfBytes(m.memory, NsfFile(3 * kBankSize)).ok());
  BusWrite(0x5FF9, 2);
  EXPECT_EQ(BusRead(0x9000), static_cast<uint8_t>(2 * kBankSize * 13 + 5));
}

// Whatever the bank writes, every data address reads the file byte its map
// entry names: the bus's byte view never falls out of step with the map.
TEST_F(BusMap, DataReadsStayInStepWithBankSwitches) {
  std::vector<uint8_t> file = NsfFile(5 * kBankSize + 300, {0, 1, 2, 3, 4, 5, 0, 1});
  file[kNsfLoadAddress] = 0x40;  // pad $040, so bank 0 leaves entries alone
  file[0] = 0x77;
  ASSERT_TRUE(LoadNsfBytes(m.memory, file).ok());
  std::mt19937 random(5);
  for (int round = 0; round < 40; ++round) {
    if (round % 2 == 0) {
      BusWrite(static_cast<uint16_t>(0x5FF8 + random() % 8), static_cast<uint8_t>(random() % 8));
    } else {
      SwitchBank(m.memory, random() % 8, static_cast<uint8_t>(random() % 8));
    }
    for (uint32_t a = 0x8000; a <= 0xFFFF; a += 97) {
      uint32_t offset = BankMapOffset(m.memory, a);
      ASSERT_EQ(BusRead(static_cast<uint16_t>(a)), file[offset]) << round << " " << a;
    }
  }
}

// The CPU fetches code through NsfBus::Fetch, which tests the map in
// another order: it must answer as BusRead does everywhere.
TEST_F(BusMap, CodeFetchesReadTheSameMap) {
  ASSERT_TRUE(LoadNsfBytes(m.memory, NsfFile(2 * kBankSize, {0, 1, 1, 0, 0, 0, 0, 1})).ok());
  for (uint32_t a = 0; a < 0x8000; a += 3) BusWrite(static_cast<uint16_t>(a), static_cast<uint8_t>(a));
  WriteSoundEnable(m.sound, 0x09);
  for (uint32_t a = 0; a <= 0xFFFF; ++a) {
    ASSERT_EQ(m.Bus().Fetch(static_cast<uint16_t>(a)), BusRead(static_cast<uint16_t>(a))) << a;
  }
}

struct HookCall {
  uint16_t address;
  uint8_t value;
  uint32_t status_seen;
};

// Records each write it is told of with the sound status at that moment.
class WriteRecorder : public BusWriteListener {
 public:
  explicit WriteRecorder(const SoundState& sound) : sound_(sound) {}
  void OnBusWrite(uint16_t address, uint8_t value) override {
    calls.push_back({address, value, ReadSoundStatus(sound_)});
  }
  std::vector<HookCall> calls;

 private:
  const SoundState& sound_;
};

TEST_F(BusMap, WriteHookSeesRegisterWritesBeforeTheyAct) {
  WriteRecorder recorder(m.sound);
  std::vector<HookCall>& hook_calls = recorder.calls;
  m.memory.listener = &recorder;
  const uint16_t hooked[] = {0x4000, 0x4001, 0x4009, 0x4014, 0x4015,
                             0x4016, 0x4017, 0x5FF8, 0x5FFF};
  const uint16_t not_hooked[] = {0x0000, 0x1FFF, 0x2000, 0x3FFF, 0x4018,
                                 0x5000, 0x5FF7, 0x6000, 0x8000};
  for (uint16_t a : not_hooked) BusWrite(a, 0);
  for (uint16_t a : hooked) BusWrite(a, 0x0F);
  ASSERT_EQ(hook_calls.size(), std::size(hooked));
  for (size_t i = 0; i < hook_calls.size(); ++i) {
    EXPECT_EQ(hook_calls[i].address, hooked[i]);
    EXPECT_EQ(hook_calls[i].value, 0x0F);
  }
  EXPECT_EQ(hook_calls[4].status_seen, 0u);  // the $4015 write had not acted yet
  EXPECT_EQ(ReadSoundStatus(m.sound), 0x0Fu);
  m = Machine{};
  BusWrite(0x4000, 1);
  EXPECT_EQ(hook_calls.size(), std::size(hooked));
}

// Read-modify-write on a sound register through the real bus: the register
// reads open bus and receives exactly one write, of the shifted value.
TEST_F(BusMap, ShiftOfASoundRegisterWritesItOnce) {
  WriteRecorder recorder(m.sound);
  std::vector<HookCall>& hook_calls = recorder.calls;
  m.memory.listener = &recorder;
  const uint8_t code[] = {0x0E, 0x00, 0x40};  // ASL $4000
  for (size_t i = 0; i < sizeof code; ++i) m.memory.work_ram[0x300 + i] = code[i];
  M6502 cpu{0, 0x20, 0, 0, 0xFD, 0x0300};
  EXPECT_EQ(CpuExecute(cpu, m.Bus(), 1), -5);
  ASSERT_EQ(hook_calls.size(), 1u);
  EXPECT_EQ(hook_calls[0].address, 0x4000);
  EXPECT_EQ(hook_calls[0].value, 0x54);  // $AA shifted left
  EXPECT_EQ(cpu.p, 0x21);                // the bit shifted out
}

}  // namespace
