// The expansion chips on the bus: under the console rules the chips the
// header names serve the reads tunes rely on (the MMC5's product and RAM,
// the Namco 163's RAM, the FDS's RAM for code and data) while the driver
// stub stays readable under the MMC5's registers; under the default rules
// the bus is as it always was.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "playback/machine.h"
#include "playback/play_order.h"
#include "playback/song_start.h"
#include "playback/console_pass.h"

namespace {

using namespace chiptape;

std::unique_ptr<Machine> Started(const char* tune, SoundRules rules) {
  static std::vector<std::unique_ptr<PlayOrder>> orders;  // outlive the machines
  orders.push_back(std::make_unique<PlayOrder>());
  std::vector<std::string> warnings;
  std::string error;
  EXPECT_TRUE(LoadPlayOrder(std::string(CHIPTAPE_TEST_TUNES_DIR) + "/" + tune, true, *orders.back(), warnings,
                            error));
  auto m = std::make_unique<Machine>();
  SongStart start;
  start.order = orders.back().get();
  start.rules = rules;
  EXPECT_EQ(BeginSong(*m, start), StuckRoutine::kNone);
  // Init runs in time under the console rules: a tenth of a second covers it.
  if (rules == SoundRules::kConsole) RunConsoleUntil(*m, 178977);
  return m;
}

TEST(ChipBus, NamedChipsServeTheReadsTunesMake) {
  const struct {
    const char* tune;
    std::vector<uint8_t> console;  // RAM $10 on after init
    std::vector<uint8_t> spec;
  } cases[] = {
      // $FF x $FF and the chip's RAM; open bus without the chip.
      {"mmc5.nsf", {0x01, 0xFE, 0xA5}, {kOpenBus, kOpenBus, kOpenBus}},
      // The channel's first byte read back through the address port.
      {"n163.nsf", {0x1B}, {kOpenBus}},
      // A routine in RAM at $6000 wrote $8100, RAM for an FDS tune; the
      // image's byte there otherwise.
      {"fds.nsf", {0x5A}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tune);
    const auto console = Started(c.tune, SoundRules::kConsole);
    for (size_t i = 0; i < c.console.size(); ++i) EXPECT_EQ(console->memory.work_ram[0x10 + i], c.console[i]) << i;
    const auto spec = Started(c.tune, SoundRules::kSpec);
    for (size_t i = 0; i < c.spec.size(); ++i) EXPECT_EQ(spec->memory.work_ram[0x10 + i], c.spec[i]) << i;
    EXPECT_EQ(spec->sound.chips.named, 0);
  }
}

TEST(ChipBus, TheStubStaysReadableUnderTheMmc5sRegisters) {
  auto m = Started("mmc5.nsf", SoundRules::kConsole);
  const DriverStubBytes stub = m->memory.stub;
  NsfBus bus = m->Bus();
  for (uint16_t a = 0x5000; a <= 0x5007; ++a) bus.Write(a, 0x00);
  for (uint16_t a = 0x5000; a <= 0x5009; ++a) EXPECT_EQ(bus.Read(a), stub[a - 0x5000]) << a;
  // The writes reached the chip: pulse 1's control is 0 again.
  EXPECT_EQ(m->sound.chips.mmc5.pulses[0].control, 0);
}

TEST(ChipBus, FdsRamIsFilledAgainAtEachSongsStart) {
  auto m = Started("fds.nsf", SoundRules::kConsole);
  const uint8_t image_byte = m->memory.bank_bytes[0x0100];  // $8100 as written by init
  ASSERT_EQ(image_byte, 0x5A);
  ASSERT_EQ(ChangeSong(*m, 0), StuckRoutine::kNone);
  // Before init runs again the image's own byte is back.
  EXPECT_NE(m->memory.bank_bytes[0x0100], 0x5A);
}

}  // namespace
