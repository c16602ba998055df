// The cycles the core charges to a bus that takes them, as each instruction
// runs, are the cycles worked out ahead of it from the same tables: for every
// opcode, over indexes that cross pages and ones that do not, branches taken
// and not, across a page and within one. The console rules use both: the
// charged count while time is far from a frame's start, the count ahead near
// it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "cpu/m6502_timing.h"
#include "cpu_flat_bus.h"

namespace {

using namespace chiptape;

TEST(ChargedCycles, EqualTheCountWorkedOutAhead) {
  std::mt19937 random(6502);
  FlatBus::Clear();
  for (auto& byte : FlatBus::memory) byte = static_cast<uint8_t>(random());
  for (int opcode = 0; opcode < 256; ++opcode) {
    for (int round = 0; round < 64; ++round) {
      FlatBus::accesses.clear();
      M6502 cpu{};
      cpu.a = static_cast<uint8_t>(random());
      cpu.x = static_cast<uint8_t>(random());
      cpu.y = static_cast<uint8_t>(random());
      cpu.p = static_cast<uint8_t>(random()) | kFlagBit5;
      cpu.s = static_cast<uint8_t>(random());
      // Instructions near a page's end make branches cross into the next.
      cpu.pc = static_cast<uint16_t>((0x0200 + random() % 0xF000) | (round % 4 == 0 ? 0xFC : 0));
      FlatBus::memory[cpu.pc] = static_cast<uint8_t>(opcode);
      for (int k = 1; k <= 2; ++k) FlatBus::memory[static_cast<uint16_t>(cpu.pc + k)] = static_cast<uint8_t>(random());
      const uint32_t ahead = NextInstructionCycles(cpu, FlatBus{});
      EXPECT_EQ(CpuStepTimed(cpu, FlatBus{}), ahead) << "opcode " << opcode;
    }
  }
}

// The extras by rule, on one case each: what the tables say the console does.
TEST(ChargedCycles, ExtrasFollowTheirRules) {
  const struct {
    uint8_t opcode, operand_lo, x, y, p;
    uint32_t cycles;
    const char* what;
  } cases[] = {
      {0xBD, 0x10, 0x01, 0, 0, 4, "LDA abs,X within a page"},
      {0xBD, 0xFF, 0x01, 0, 0, 5, "LDA abs,X across a page"},
      {0x9D, 0xFF, 0x01, 0, 0, 5, "STA abs,X: a store's count is fixed"},
      {0xDE, 0xFF, 0x01, 0, 0, 7, "DEC abs,X: a read-modify-write's too"},
      {0xB9, 0xFF, 0, 0x01, 0, 5, "LDA abs,Y across a page"},
      {0xBE, 0xFF, 0, 0x01, 0, 5, "LDX abs,Y across a page"},
      {0xD0, 0x04, 0, 0, kFlagZ, 2, "BNE not taken"},
      {0xD0, 0x04, 0, 0, 0, 3, "BNE taken within a page"},
      {0xD0, 0x7F, 0, 0, 0, 4, "BNE taken across a page"},
  };
  for (const auto& c : cases) {
    FlatBus::Clear();
    M6502 cpu{};
    cpu.pc = 0x8090;
    cpu.x = c.x;
    cpu.y = c.y;
    cpu.p = c.p | kFlagBit5;
    FlatBus::memory[0x8090] = c.opcode;
    FlatBus::memory[0x8091] = c.operand_lo;
    FlatBus::memory[0x8092] = 0x30;
    EXPECT_EQ(NextInstructionCycles(cpu, FlatBus{}), c.cycles) << c.what;
    EXPECT_EQ(CpuStepTimed(cpu, FlatBus{}), c.cycles) << c.what;
  }
}

}  // namespace
