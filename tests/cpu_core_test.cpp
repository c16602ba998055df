// The 6502 core's reset and execution loop over a flat memory: the budget,
// the undocumented opcodes, and exactly which bus accesses instructions make.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "cpu_flat_bus.h"

using namespace chiptape;

namespace {

// Drives the 6502 core directly: a test lays bytes into FlatBus's memory, builds an M6502, calls
// CpuReset or CpuExecute, then compares registers, memory or the recorded accesses with what it
// expects. The memory and the access log are static, so the tests share them and clear them before
// a new set-up. A budget of 1 serves as a single step, because the loop finishes the instruction
// it has begun and returns 1 minus its cost. Bytes laid in directly leave no trace in the log.
class CpuCore : public ::testing::Test {
 protected:
  void SetUp() override { FlatBus::Clear(); }

  // The address wraps from $FFFF to $0000, which the test of a fetch at the top of memory relies
  // on to put an operand at $0000.
  void Place(uint16_t at, std::vector<uint8_t> bytes) {
    for (uint8_t b : bytes) FlatBus::memory[at++] = b;
  }
};

TEST_F(CpuCore, ResetLoadsTheVectorAndClearsRegisters) {
  FlatBus::memory[0xFFFC] = 0x34;
  FlatBus::memory[0xFFFD] = 0x12;
  // The fields stand in the order A, P, X, Y, S, PC, and none starts at its reset value, so a
  // register that reset left alone would show.
  M6502 cpu{0x11, 0xFF, 0x22, 0x33, 0x44, 0x5555};
  CpuReset(cpu, FlatBus{});
  EXPECT_EQ(RegsOf(cpu), (Regs{.a = 0, .x = 0, .y = 0, .p = 0x22, .s = 0xFF}));
  EXPECT_EQ(cpu.pc, 0x1234);
  const std::vector<BusAccess> vector_reads = {{0xFFFC, 0x34, false}, {0xFFFD, 0x12, false}};
  EXPECT_EQ(FlatBus::accesses, vector_reads);
}

TEST_F(CpuCore, BudgetRunsInstructionsUntilSpent) {
  struct Budget {
    int32_t budget;
    int nops_run;
    int32_t left;
  };
  // NOP costs 2: a budget runs instructions until their costs reach or pass it.
  const Budget budgets[] = {{1, 1, -1}, {2, 1, 0}, {3, 2, -1}, {10, 5, 0}, {0, 0, 0}, {-5, 0, -5}};
  // For budget 3 the first NOP leaves 1, which is still above zero, so a second runs and leaves
  // -1. Zero or a negative budget runs nothing and comes back unchanged.
  for (const Budget& b : budgets) {
    SCOPED_TRACE(b.budget);
    FlatBus::Clear();
    // Clear leaves zeros, which are BRK; filling with $EA makes whatever PC reaches a NOP.
    FlatBus::memory.fill(0xEA);
    FlatBus::accesses.clear();
    M6502 cpu = MakeCpu({}, 0x8000);
    EXPECT_EQ(CpuExecute(cpu, FlatBus{}, b.budget), b.left);
    EXPECT_EQ(cpu.pc, 0x8000 + b.nops_run);
    EXPECT_EQ(FlatBus::accesses.size(), static_cast<size_t>(b.nops_run));
  }
}

TEST_F(CpuCore, BudgetOneRunsOneInstructionWhateverItCosts) {
  Place(0x8000, {0x00});  // BRK, 7 cycles
  M6502 cpu = MakeCpu({}, 0x8000);
  EXPECT_EQ(CpuExecute(cpu, FlatBus{}, 1), -6);
  Place(0x9000, {0xFE, 0x00, 0x10, 0xEA});  // INC $1000,X, then a NOP that must not run
  cpu = MakeCpu({}, 0x9000);
  EXPECT_EQ(CpuExecute(cpu, FlatBus{}, 2), -5);
  EXPECT_EQ(cpu.pc, 0x9003);
}

TEST_F(CpuCore, UndocumentedOpcodesAreOneByteNoOps) {
  // Indexed by opcode; the rows do not break at multiples of 16, as the first holds $00 to $1C.
  const int kCosts[256] = {
      7, 6, 2, 8, 3, 3, 5, 5, 3, 2, 2, 2, 4, 4, 6, 6, 2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 5,
      5, 7, 7, 6, 6, 2, 8, 3, 3, 5, 5, 4, 2, 2, 2, 4, 4, 6, 6, 2, 5, 2, 8, 4, 4, 6, 6, 2, 4,
      2, 7, 5, 5, 7, 7, 6, 6, 2, 8, 3, 3, 5, 5, 3, 2, 2, 2, 3, 4, 6, 6, 2, 5, 2, 8, 4, 4, 6,
      6, 2, 4, 2, 7, 5, 5, 7, 7, 6, 6, 2, 8, 3, 3, 5, 5, 4, 2, 2, 2, 5, 4, 6, 6, 2, 5, 2, 8,
      4, 4, 6, 6, 2, 4, 2, 7, 5, 5, 7, 7, 2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4, 2,
      6, 2, 6, 4, 4, 4, 4, 2, 5, 2, 5, 5, 5, 5, 5, 2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4,
      4, 4, 2, 5, 2, 5, 4, 4, 4, 4, 2, 4, 2, 5, 4, 4, 4, 4, 2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2,
      2, 4, 4, 6, 6, 2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 5, 5, 7, 7, 2, 6, 2, 8, 3, 3, 5, 5,
      2, 2, 2, 2, 4, 4, 6, 6, 2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 5, 5, 7, 7,
  };
  int count = 0;
  for (int op = 0; op < 256; ++op) {
    bool undocumented = (op & 3) == 3 || ((op & 0x0F) == 2 && op != 0xA2);
    for (int v : {0x04, 0x0C, 0x14, 0x1A, 0x1C, 0x34, 0x3A, 0x3C, 0x44, 0x54, 0x5A, 0x5C, 0x64,
                  0x74, 0x7A, 0x7C, 0x80, 0x89, 0x9C, 0x9E, 0xD4, 0xDA, 0xDC, 0xF4, 0xFA, 0xFC}) {
      undocumented = undocumented || op == v;
    }
    if (!undocumented) continue;
    ++count;
    SCOPED_TRACE(op);
    // Memory full of pointers and operands that a real instruction would use.
    for (int i = 0; i < 0x10000; ++i) FlatBus::memory[i] = static_cast<uint8_t>(i * 7 + 3);
    FlatBus::memory[0x1234] = static_cast<uint8_t>(op);
    // Copied after the opcode is in place, so that a difference later can come only from the
    // core's own writes.
    const std::array<uint8_t, 0x10000> before = FlatBus::memory;
    FlatBus::accesses.clear();
    const Regs regs{.a = 0x81, .x = 0x42, .y = 0x17, .p = 0xE5, .s = 0x80};
    M6502 cpu = MakeCpu(regs, 0x1234);
    EXPECT_EQ(CpuExecute(cpu, FlatBus{}, 1), 1 - kCosts[op]);
    EXPECT_EQ(cpu.pc, 0x1235);
    EXPECT_EQ(RegsOf(cpu), regs);
    EXPECT_TRUE(FlatBus::memory == before);
    EXPECT_EQ(FlatBus::accesses.size(), 1u);
  }
  // 64 opcodes with both low bits set, 15 ending in 2 (all but $A2) and the 26 listed make 105,
  // with no overlap.
  EXPECT_EQ(count, 105);
  // The documented ones charge their own cost too: the table in the core is the one above.
  for (int op = 0; op < 256; ++op) EXPECT_EQ(CycleTable[op], kCosts[op]) << op;
}

TEST_F(CpuCore, FetchAtFFFFContinuesAtZero) {
  Place(0xFFFF, {0xEA});
  M6502 cpu = MakeCpu({}, 0xFFFF);
  CpuExecute(cpu, FlatBus{}, 1);
  EXPECT_EQ(cpu.pc, 0x0000);
  Place(0xFFFF, {0xA9, 0x42});  // LDA #: its operand comes from $0000
  cpu = MakeCpu({}, 0xFFFF);
  CpuExecute(cpu, FlatBus{}, 1);
  EXPECT_EQ(cpu.a, 0x42);
  EXPECT_EQ(cpu.pc, 0x0001);
}

// The exact accesses, in order: no dummy reads, no double writes.
TEST_F(CpuCore, InstructionsMakeOnlyTheirOwnAccesses) {
  // The registers start from the defaults of Regs, so P is $20 unless a case names it: Z is clear,
  // which is why BEQ falls through and BNE branches.
  struct AccessCase {
    const char* name;
    std::vector<uint8_t> code;
    Regs regs;
    std::vector<BusAccess> accesses;  // after the opcode fetch at $0300
  };
  // With X or Y at $20, $40F0 becomes $4110. JSR at $0300 pushes $0302, the address of its own
  // last byte, high half first, and only after both operand reads. BRK pushes $0302 too, stepping
  // over the padding byte, and its P goes out as $30 with B set.
  const AccessCase cases[] = {
      {"ASL $4000: one read, one write",
       {0x0E, 0x00, 0x40},
       {},
       {{0x0301, 0x00, false}, {0x0302, 0x40, false}, {0x4000, 0x81, false}, {0x4000, 0x02, true}}},
      {"INC $40F0,X across a page: no extra read",
       {0xFE, 0xF0, 0x40},
       {.x = 0x20},
       {{0x0301, 0xF0, false}, {0x0302, 0x40, false}, {0x4110, 0x00, false}, {0x4110, 0x01, true}}},
      {"BEQ not taken reads nothing more", {0xF0, 0x10}, {}, {}},
      {"BNE taken reads its offset", {0xD0, 0x10}, {}, {{0x0301, 0x10, false}}},
      {"STA $4000,X does not read its target",
       {0x9D, 0xF0, 0x40},
       {.a = 0x55, .x = 0x20},
       {{0x0301, 0xF0, false}, {0x0302, 0x40, false}, {0x4110, 0x55, true}}},
      {"LDA ($10),Y across a page",
       {0xB1, 0x10},
       {.y = 0x20},
       {{0x0301, 0x10, false},
        {0x0010, 0xF0, false},
        {0x0011, 0x40, false},
        {0x4110, 0x00, false}}},
      {"JSR reads its high byte without stepping past it",
       {0x20, 0x00, 0x40},
       {.s = 0xFF},
       {{0x0301, 0x00, false}, {0x0302, 0x40, false}, {0x01FF, 0x03, true}, {0x01FE, 0x02, true}}},
      {"BRK skips its padding byte",
       {0x00, 0x99},
       {.p = 0x20, .s = 0xFF},
       {{0x01FF, 0x03, true},
        {0x01FE, 0x02, true},
        {0x01FD, 0x30, true},
        {0xFFFE, 0x00, false},
        {0xFFFF, 0x00, false}}},
  };
  for (const AccessCase& c : cases) {
    SCOPED_TRACE(c.name);
    FlatBus::Clear();
    Place(0x0300, c.code);
    FlatBus::memory[0x4000] = 0x81;
    FlatBus::memory[0x0010] = 0xF0;
    FlatBus::memory[0x0011] = 0x40;
    M6502 cpu = MakeCpu(c.regs, 0x0300);
    CpuExecute(cpu, FlatBus{}, 1);
    std::vector<BusAccess> expected = {{0x0300, c.code[0], false}};
    expected.insert(expected.end(), c.accesses.begin(), c.accesses.end());
    // The whole log is compared in order, so an extra, missing or swapped access fails the case.
    EXPECT_EQ(FlatBus::accesses, expected);
  }
}

// B and bit 5 through a short program: PHP right after reset pushes B
// clear, PLP sets B, the next PHP pushes it, and RTI takes P as pulled.
TEST_F(CpuCore, BreakFlagThroughPhpPlpBrkRti) {
  Place(0x8000, {0x08,          // PHP: $22 at $01FF
                 0xA9, 0x00,    // LDA #0
                 0x48,          // PHA
                 0x28,          // PLP: P = $30
                 0x08,          // PHP: $30 at $01FE
                 0x00, 0x00});  // BRK: $80 $08 $30 at $01FD-$01FB, P = $34
  Place(0x9000, {0x40});        // RTI
  FlatBus::memory[0xFFFC] = 0x00;
  FlatBus::memory[0xFFFD] = 0x80;
  FlatBus::memory[0xFFFE] = 0x00;
  FlatBus::memory[0xFFFF] = 0x90;
  M6502 cpu{};
  // Starting from reset rather than MakeCpu gives P = $22 and S = $FF, which the stack addresses
  // below count from.
  CpuReset(cpu, FlatBus{});
  CpuExecute(cpu, FlatBus{}, 1);
  EXPECT_EQ(FlatBus::memory[0x01FF], 0x22);
  // LDA, PHA, PLP and PHP: the pulled byte is 0, so the $30 in P comes from PLP itself.
  for (int i = 0; i < 4; ++i) CpuExecute(cpu, FlatBus{}, 1);
  EXPECT_EQ(cpu.p, 0x30);
  EXPECT_EQ(FlatBus::memory[0x01FE], 0x30);
  CpuExecute(cpu, FlatBus{}, 1);
  EXPECT_EQ(cpu.p, 0x34);
  EXPECT_EQ(FlatBus::memory[0x01FB], 0x30);
  EXPECT_EQ(cpu.pc, 0x9000);
  CpuExecute(cpu, FlatBus{}, 1);
  EXPECT_EQ(cpu.p, 0x30);
  EXPECT_EQ(cpu.pc, 0x8008);
  EXPECT_EQ(cpu.s, 0xFD);
}

}  // namespace
