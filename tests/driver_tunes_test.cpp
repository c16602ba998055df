// The tune driver over tiny assembled tunes: the step counts of init and
// play, the step limit, what a routine sees on entry, the voices enabled at
// song start, banks and registers carried from run to run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nsf/memory_bus.h"
#include "nsf/nsf_image.h"
#include "nsf/tune_driver.h"
#include "playback/machine.h"
#include "sound/sound_registers.h"

using namespace chiptape;

namespace {

class DriverTunes : public ::testing::Test {
 protected:
  void Load(const char* name) {
    std::string path = std::string(CHIPTAPE_TEST_TUNES_DIR) + "/" + name + ".nsf";
    const NsfLoad load = LoadNsfImage(m.memory, path.c_str());
    ASSERT_TRUE(load.ok()) << path << ": " << load.refusal;
    InstallDriverAddresses(m.memory);
  }
  uint16_t InitAddress() const {
    return static_cast<uint16_t>(m.memory.image.header[kNsfInitAddress] |
                                 m.memory.image.header[kNsfInitAddress + 1] << 8);
  }
  // The driver's runs on this test's machine.
  TuneRun StartSong(uint8_t song) { return chiptape::StartSong(m.cpu, m.Bus(), song); }
  TuneRun StartSongWithin(uint8_t song, uint32_t limit) {
    return chiptape::StartSong(m.cpu, m.Bus(), song, limit);
  }
  TuneRun CallPlay() { return chiptape::CallPlay(m.cpu, m.Bus()); }
  TuneRun CallPlayWithin(uint32_t limit) { return chiptape::CallPlay(m.cpu, m.Bus(), limit); }
  uint8_t BusRead(uint16_t address) { return m.Bus().Read(address); }

  Machine m;
};

TEST_F(DriverTunes, StubGetsTheHeaderAddressesAndTheSong) {
  Load("linear");
  const uint8_t* h = m.memory.image.header;
  EXPECT_EQ(m.memory.stub[3], h[10]);
  EXPECT_EQ(m.memory.stub[4], h[11]);
  EXPECT_EQ(m.memory.stub[7], h[12]);
  EXPECT_EQ(m.memory.stub[8], h[13]);
  EXPECT_EQ(StartSong(2), TuneRun::kReturned);
  EXPECT_EQ(m.memory.stub[1], 2);
}

// A single-RTS init takes LDA, JSR, RTS; a single-RTS play takes JSR, RTS.
TEST_F(DriverTunes, SingleRtsRoutinesTakeThreeAndTwoSteps) {
  Load("rts");
  EXPECT_EQ(StartSongWithin(0, 2), TuneRun::kStepLimit);
  EXPECT_EQ(StartSongWithin(0, 3), TuneRun::kReturned);
  EXPECT_EQ(m.cpu.pc, 0x5005);
  EXPECT_EQ(CallPlayWithin(1), TuneRun::kStepLimit);
  EXPECT_EQ(CallPlayWithin(2), TuneRun::kReturned);
  EXPECT_EQ(m.cpu.pc, 0x5009);
  EXPECT_EQ(StartSong(0), TuneRun::kReturned);
  EXPECT_EQ(CallPlay(), TuneRun::kReturned);
}

// stuck_init counts its 11-instruction rounds, so the count and PC tell how
// many steps ran: a run under limit L ends after exactly L + 1 steps.
TEST_F(DriverTunes, StuckInitEndsOneStepPastTheLimit) {
  Load("stuck_init");
  // PC within the loop after r of its instructions.
  const int kLoopOffsets[11] = {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19};
  for (uint32_t limit : {1u, 2u, 12u, 13u, 100u, 5000u, kStepLimit}) {
    SCOPED_TRACE(limit);
    TuneRun run = limit == kStepLimit ? StartSong(0) : StartSongWithin(0, limit);
    EXPECT_EQ(run, TuneRun::kStepLimit);
    uint32_t loop_steps = limit + 1 - 2;  // after LDA #song and JSR
    uint32_t rounds = loop_steps / 11;
    uint32_t rest = loop_steps % 11;
    uint32_t count = rounds + (rest >= 4 ? 1 : 0);  // the low byte is stored 4th
    EXPECT_EQ(m.cpu.pc, InitAddress() + kLoopOffsets[rest]);
    EXPECT_EQ(m.memory.work_ram[0], count & 0xFF);
    if (rest >= 10) {
      EXPECT_EQ(m.memory.work_ram[1] | m.memory.work_ram[2] << 8, count >> 8);
    }
  }
}

TEST_F(DriverTunes, StuckPlayHitsTheLimit) {
  Load("stuck_play");
  ASSERT_EQ(StartSong(0), TuneRun::kReturned);
  EXPECT_EQ(CallPlay(), TuneRun::kStepLimit);
  // A later song start still works.
  EXPECT_EQ(StartSong(0), TuneRun::kReturned);
}

TEST_F(DriverTunes, InitSeesSongAndClearedRegistersAndRam) {
  Load("registers");
  for (uint8_t song : {0, 3}) {
    SCOPED_TRACE(song);
    m.memory.work_ram[0x14] = 0x99;
    m.memory.extra_ram[0] = 0x99;  // init records this byte: it must be cleared first
    m.cpu = M6502{0x11, 0xFF, 0x22, 0x33, 0x44, 0x1234};
    ASSERT_EQ(StartSong(song), TuneRun::kReturned);
    EXPECT_EQ(m.memory.work_ram[0x10], song);  // A
    EXPECT_EQ(m.memory.work_ram[0x11], 0);     // X
    EXPECT_EQ(m.memory.work_ram[0x12], 0);     // Y
    EXPECT_EQ(m.memory.work_ram[0x13], 0xFD);  // S, after the stub's JSR
    EXPECT_EQ(m.memory.work_ram[0x14], 0);
    EXPECT_EQ(m.memory.work_ram[0x1FF], 0x50);  // the JSR's return address, $5004
    EXPECT_EQ(m.memory.work_ram[0x1FE], 0x04);
    EXPECT_EQ(m.memory.extra_ram[0], 0x5A);
  }
}

TEST_F(DriverTunes, RegistersCarryFromOnePlayRunToTheNext) {
  Load("registers");
  ASSERT_EQ(StartSong(0), TuneRun::kReturned);
  const M6502 after_init = m.cpu;
  ASSERT_EQ(CallPlay(), TuneRun::kReturned);
  ASSERT_EQ(CallPlay(), TuneRun::kReturned);
  EXPECT_EQ(m.memory.work_ram[0x20], static_cast<uint8_t>(after_init.x + 2));
  EXPECT_EQ(m.memory.work_ram[0x21], static_cast<uint8_t>(after_init.y + 4));
  EXPECT_EQ(m.cpu.s, after_init.s);
  EXPECT_EQ(m.cpu.a, after_init.a);
}

// The driver enables all four voices before init; a tune that never writes
// $4015 is heard, and a tune's own $4015 write still decides.
TEST_F(DriverTunes, VoicesAreEnabledAtSongStart) {
  Load("no_enable");
  EXPECT_EQ(BusRead(0x4015), 0);
  ASSERT_EQ(StartSong(0), TuneRun::kReturned);
  EXPECT_EQ(ReadSoundStatus(m.sound), 0x0Fu);
  ASSERT_EQ(CallPlay(), TuneRun::kReturned);
  EXPECT_EQ(m.sound.registers.pulse1.volume, 15);
  EXPECT_NE(m.sound.registers.pulse1.period, 0u);
  EXPECT_EQ(ReadSoundStatus(m.sound), 0x0Fu);

  m.sound.registers = SoundRegisterFile{};
  Load("banked");  // init writes $05 to $4015
  ASSERT_EQ(StartSong(0), TuneRun::kReturned);
  EXPECT_EQ(ReadSoundStatus(m.sound), 0x05u);
}

class WriteRecorder : public BusWriteListener {
 public:
  void OnBusWrite(uint16_t address, uint8_t value) override { writes.push_back({address, value}); }
  std::vector<std::pair<uint16_t, uint8_t>> writes;
};

TEST_F(DriverTunes, EnableWriteComesBeforeTheInitRun) {
  Load("linear");
  WriteRecorder recorder;
  const std::vector<std::pair<uint16_t, uint8_t>>& writes_seen = recorder.writes;
  m.memory.listener = &recorder;
  ASSERT_EQ(StartSong(1), TuneRun::kReturned);
  ASSERT_EQ(writes_seen.size(), 2u);
  EXPECT_EQ(writes_seen[0], (std::pair<uint16_t, uint8_t>{0x4015, 0x0F}));
  EXPECT_EQ(writes_seen[1], (std::pair<uint16_t, uint8_t>{0x4015, 0x0F}));  // the tune's own
}

TEST_F(DriverTunes, LinearTuneSoundsAllFourVoicesPerSong) {
  Load("linear");
  uint32_t first_period[2];
  for (uint8_t song : {0, 1}) {
    ASSERT_EQ(StartSong(song), TuneRun::kReturned);
    ASSERT_EQ(CallPlay(), TuneRun::kReturned);
    const SoundRegisterFile& r = m.sound.registers;
    EXPECT_EQ(ReadSoundStatus(m.sound), 0x0Fu);
    EXPECT_NE(r.pulse1.period, 0u);
    EXPECT_NE(r.pulse2.period, 0u);
    EXPECT_NE(r.triangle.period, 0u);
    EXPECT_NE(r.noise.volume, 0);
    first_period[song] = r.pulse1.period;
    uint32_t period = r.pulse1.period;
    for (int i = 0; i < 4; ++i) ASSERT_EQ(CallPlay(), TuneRun::kReturned);
    EXPECT_NE(m.sound.registers.pulse1.period, period);  // the notes change
  }
  EXPECT_NE(first_period[0], first_period[1]);
}

// The banked tune's notes come from whichever bank is in the window, and a
// new song starts with the windows as the tune left them.
TEST_F(DriverTunes, BanksPersistAcrossSongChanges) {
  Load("banked");
  ASSERT_EQ(StartSong(0), TuneRun::kReturned);
  EXPECT_EQ(BusRead(0x9000), 1);
  ASSERT_EQ(CallPlay(), TuneRun::kReturned);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(CallPlay(), TuneRun::kReturned);
  const uint32_t bank1_note = m.sound.registers.pulse1.period;
  for (int i = 0; i < 12; ++i) ASSERT_EQ(CallPlay(), TuneRun::kReturned);
  EXPECT_EQ(BusRead(0x9000), 2);  // the 16th call flipped the window
  ASSERT_EQ(StartSong(0), TuneRun::kReturned);
  EXPECT_EQ(BusRead(0x9000), 2);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(CallPlay(), TuneRun::kReturned);
  EXPECT_NE(m.sound.registers.pulse1.period, bank1_note);  // same note index, other bank

  ASSERT_EQ(StartSong(1), TuneRun::kReturned);  // song 1 switches to bank 2 itself
  EXPECT_EQ(BusRead(0x9000), 2);
}

}  // namespace
