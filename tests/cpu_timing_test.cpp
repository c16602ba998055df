// The 6502's cycle counts as the console rules take them, against the
// published table of the documented instructions: the base count of every
// opcode, one more for an indexed read across a page, none for stores and
// read-modify-writes, and a taken branch's one or two.
#include <gtest/gtest.h>

#include <cstring>

#include "cpu/m6502_timing.h"
#include "cpu_flat_bus.h"

namespace {

using namespace chiptape;

// The published base cycles by opcode, row $x0-$xF per line; 0 where the
// opcode is no documented instruction.
constexpr uint8_t kPublished[256] = {
    7, 6, 0, 0, 0, 3, 5, 0, 3, 2, 2, 0, 0, 4, 6, 0,  // $0x
    2, 5, 0, 0, 0, 4, 6, 0, 2, 4, 0, 0, 0, 4, 7, 0,  // $1x
    6, 6, 0, 0, 3, 3, 5, 0, 4, 2, 2, 0, 4, 4, 6, 0,  // $2x
    2, 5, 0, 0, 0, 4, 6, 0, 2, 4, 0, 0, 0, 4, 7, 0,  // $3x
    6, 6, 0, 0, 0, 3, 5, 0, 3, 2, 2, 0, 3, 4, 6, 0,  // $4x
    2, 5, 0, 0, 0, 4, 6, 0, 2, 4, 0, 0, 0, 4, 7, 0,  // $5x
    6, 6, 0, 0, 0, 3, 5, 0, 4, 2, 2, 0, 5, 4, 6, 0,  // $6x
    2, 5, 0, 0, 0, 4, 6, 0, 2, 4, 0, 0, 0, 4, 7, 0,  // $7x
    0, 6, 0, 0, 3, 3, 3, 0, 2, 0, 2, 0, 4, 4, 4, 0,  // $8x
    2, 6, 0, 0, 4, 4, 4, 0, 2, 5, 2, 0, 0, 5, 0, 0,  // $9x
    2, 6, 2, 0, 3, 3, 3, 0, 2, 2, 2, 0, 4, 4, 4, 0,  // $Ax
    2, 5, 0, 0, 4, 4, 4, 0, 2, 4, 2, 0, 4, 4, 4, 0,  // $Bx
    2, 6, 0, 0, 3, 3, 5, 0, 2, 2, 2, 0, 4, 4, 6, 0,  // $Cx
    2, 5, 0, 0, 0, 4, 6, 0, 2, 4, 0, 0, 0, 4, 7, 0,  // $Dx
    2, 6, 0, 0, 3, 3, 5, 0, 2, 2, 2, 0, 4, 4, 6, 0,  // $Ex
    2, 5, 0, 0, 0, 4, 6, 0, 2, 4, 0, 0, 0, 4, 7, 0,  // $Fx
};

TEST(CpuTimingTest, DocumentedCountsMatchThePublishedTable) {
  int documented = 0;
  for (int opcode = 0; opcode < 256; ++opcode) {
    if (kPublished[opcode] == 0) continue;
    ++documented;
    EXPECT_EQ(kDocumentedCycles[opcode], kPublished[opcode]) << "opcode $" << std::hex << opcode;
  }
  EXPECT_EQ(documented, 151);
}

struct Timed {
  const char* name;
  uint16_t pc;
  std::vector<uint8_t> code;
  Regs in;
  uint32_t cycles;
  uint16_t pointer = 0;  // for (zp),Y: the address at $0010
};

TEST(CpuTimingTest, PageCrossesAndBranchesAddTheirCycles) {
  const uint8_t n = kFlagN, z = kFlagZ, c = kFlagC, v = kFlagV;
  const Timed cases[] = {
      // Indexed reads: one more only when the index carries into the high byte.
      {"LDA abs,X in the page", 0x8000, {0xBD, 0x10, 0x12}, {.x = 0xEF}, 4},
      {"LDA abs,X across", 0x8000, {0xBD, 0x10, 0x12}, {.x = 0xF0}, 5},
      {"ADC abs,Y across", 0x8000, {0x79, 0xFF, 0x12}, {.y = 0x01}, 5},
      {"LDX abs,Y across", 0x8000, {0xBE, 0x80, 0x12}, {.y = 0x80}, 5},
      {"LDY abs,X across", 0x8000, {0xBC, 0x80, 0x12}, {.x = 0x80}, 5},
      {"CMP (zp),Y in the page", 0x8000, {0xD1, 0x10}, {.y = 0x0F}, 5, 0x12F0},
      {"LDA (zp),Y across", 0x8000, {0xB1, 0x10}, {.y = 0x10}, 6, 0x12F0},
      // Stores and read-modify-writes always take their full count.
      {"STA abs,X across", 0x8000, {0x9D, 0xF0, 0x02}, {.x = 0x20}, 5},
      {"STA abs,Y in the page", 0x8000, {0x99, 0x00, 0x02}, {.y = 0x01}, 5},
      {"STA (zp),Y across", 0x8000, {0x91, 0x10}, {.y = 0x20}, 6, 0x02F0},
      {"INC abs,X across", 0x8000, {0xFE, 0xF0, 0x02}, {.x = 0x20}, 7},
      {"LDA zp,X wraps in page zero", 0x8000, {0xB5, 0xF0}, {.x = 0x20}, 4},
      // Branches: 2 untaken, 3 taken, 4 taken to another page (from the
      // address after the branch).
      {"BNE untaken", 0x8000, {0xD0, 0x10}, {.p = z}, 2},
      {"BNE taken", 0x8000, {0xD0, 0x10}, {.p = 0}, 3},
      {"BEQ taken back", 0x8010, {0xF0, 0xF0}, {.p = z}, 3},
      {"BCS taken across back", 0x8000, {0xB0, 0xFC}, {.p = c}, 4},
      {"BMI taken across forward", 0x80F0, {0x30, 0x10}, {.p = n}, 4},
      {"BVC taken to the next page's start", 0x80FC, {0x50, 0x02}, {.p = 0}, 4},
      {"BVS taken to this page's end", 0x80FC, {0x70, 0x01}, {.p = v}, 3},
      {"BPL untaken across", 0x80FC, {0x10, 0x7F}, {.p = n}, 2},
  };
  for (const Timed& t : cases) {
    SCOPED_TRACE(t.name);
    FlatBus::Clear();
    std::memcpy(&FlatBus::memory[t.pc], t.code.data(), t.code.size());
    FlatBus::memory[0x10] = static_cast<uint8_t>(t.pointer);
    FlatBus::memory[0x11] = static_cast<uint8_t>(t.pointer >> 8);
    M6502 cpu = MakeCpu(t.in, t.pc);
    EXPECT_EQ(CpuStepTimed(cpu, FlatBus{}), t.cycles);
  }
}

}  // namespace
