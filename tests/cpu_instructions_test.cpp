// Every documented 6502 opcode over a flat memory: result, flags, PC and
// cost, with the addressing corners (page-zero wraps, the JMP indirect page
// wrap, stack edges, branches across $FFFF) and decimal arithmetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cpu_flat_bus.h"

using namespace chiptape;

// The case tables name only the fields that matter for each case.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using Bytes = std::vector<std::pair<uint16_t, uint8_t>>;

// Checks a 6502 core one instruction at a time from tables of cases. The table functions return
// Case values, some built by crossing operations with addressing modes or flags, the rest written
// out singly. RunCase lays a case into the flat memory, steps the core once and compares the
// registers, PC, cost and the listed bytes. It clears the shared memory first, so cases do not
// depend on their order. The last test calls the same functions again and checks that the opcodes
// their cases begin with cover the documented set.
struct Case {
  std::string name;
  std::vector<uint8_t> code;
  // Fields left out take the defaults of Regs: A, X and Y zero, P = $20, S = $FD.
  Regs in;
  Bytes memory;
  // Compared in full: a register left out is expected at its default, not at its value in `in`, so
  // an unchanged register that was set there must be repeated here.
  Regs out;
  int cost = 0;
  // Only the bytes listed here are checked; a stray write elsewhere goes unnoticed by these cases.
  Bytes expect;
  int pc = -1;  // -1: the byte after the instruction
  uint16_t at = 0x0300;
};

// The budget of 1 makes CpuExecute stop after one instruction, and its return value then gives the
// cost: LDA # leaves 1 - 2 = -1.
void RunCase(const Case& c) {
  SCOPED_TRACE(c.name);
  FlatBus::Clear();
  for (const auto& [address, value] : c.memory) FlatBus::memory[address] = value;
  for (size_t i = 0; i < c.code.size(); ++i) {
    FlatBus::memory[static_cast<uint16_t>(c.at + i)] = c.code[i];
  }
  M6502 cpu = MakeCpu(c.in, c.at);
  int32_t left = CpuExecute(cpu, FlatBus{}, 1);
  EXPECT_EQ(RegsOf(cpu), c.out);
  const int next = static_cast<int>(c.at + c.code.size());
  EXPECT_EQ(cpu.pc, static_cast<uint16_t>(c.pc < 0 ? next : c.pc));
  EXPECT_EQ(left, 1 - c.cost);
  for (const auto& [address, value] : c.expect) {
    EXPECT_EQ(FlatBus::memory[address], value) << "at " << address;
  }
}

// The eight read modes of the ALU group, each putting the operand M where
// its effective address lands (with the page-zero and page wraps in it).
struct ReadMode {
  const char* name;
  // Added to the group's base to form the opcode: ADC's $60 and $1D give $7D, ADC absolute,X.
  uint8_t offset;
  std::vector<uint8_t> operand;  // empty: immediate, the operand is M
  uint8_t x, y;
  Bytes setup;
  // Where M is stored; unused for the immediate mode, which carries M in the code.
  uint16_t ea;
  // What CpuExecute charges, with no extra for the page crossed: absolute,Y crosses one here and
  // still costs 4.
  int cost;
};

// Built once and shared, since AluCases walks the list again for each group and is itself called
// by two tests.
const std::vector<ReadMode>& ReadModes() {
  // For zp,X, $F0 + $20 is $110, which wraps to $10. For (zp,X), $40 + 4 finds the pointer at $44,
  // $2000. For (zp),Y the pointer at $50 is $20F8, and adding $10 carries into the next page,
  // $2108.
  static const std::vector<ReadMode> modes = {
      {"#imm", 0x09, {}, 0, 0, {}, 0, 2},
      {"zp", 0x05, {0x10}, 0, 0, {}, 0x0010, 3},
      {"zp,X wraps", 0x15, {0xF0}, 0x20, 0, {}, 0x0010, 4},
      {"abs", 0x0D, {0x34, 0x12}, 0, 0, {}, 0x1234, 4},
      {"abs,X across a page", 0x1D, {0xF0, 0x12}, 0x20, 0, {}, 0x1310, 5},
      {"abs,Y across a page", 0x19, {0xF0, 0x12}, 0, 0x20, {}, 0x1310, 4},
      {"(zp,X)", 0x01, {0x40}, 0x04, 0, {{0x44, 0x00}, {0x45, 0x20}}, 0x2000, 6},
      {"(zp),Y", 0x11, {0x50}, 0, 0x10, {{0x50, 0xF8}, {0x51, 0x20}}, 0x2108, 5},
  };
  return modes;
}

// One operation of the group with its input and result, reused unchanged in the eight modes. STA
// shares the opcode layout but has no operand to read, so it stands in LoadStoreCases instead.
struct AluCase {
  const char* name;
  uint8_t base;
  uint8_t a, p, m, a_out, p_out;
};

std::vector<Case> AluCases() {
  std::vector<Case> cases;
  // ADC adds $50 and $50 to $A0, which sets N and V and leaves C clear, P = $E0. SBC starts with C
  // set, meaning no borrow; $50 - $B0 gives $A0, and the borrow clears C while V is set. CMP keeps
  // A at $10, and $10 - $20 sets only N.
  const AluCase groups[] = {
      {"ORA", 0x00, 0x0F, 0x20, 0xF0, 0xFF, 0xA0}, {"AND", 0x20, 0x0F, 0x20, 0xF0, 0x00, 0x22},
      {"EOR", 0x40, 0xFF, 0x20, 0x0F, 0xF0, 0xA0}, {"ADC", 0x60, 0x50, 0x20, 0x50, 0xA0, 0xE0},
      {"LDA", 0xA0, 0x00, 0x20, 0x80, 0x80, 0xA0}, {"CMP", 0xC0, 0x10, 0x20, 0x20, 0x10, 0xA0},
      {"SBC", 0xE0, 0x50, 0x21, 0xB0, 0xA0, 0xE0},
  };
  for (const AluCase& g : groups) {
    for (const ReadMode& mode : ReadModes()) {
      Case c;
      c.name = std::string(g.name) + " " + mode.name;
      c.code = {static_cast<uint8_t>(g.base + mode.offset)};
      if (mode.operand.empty()) {
        c.code.push_back(g.m);
      } else {
        c.code.insert(c.code.end(), mode.operand.begin(), mode.operand.end());
        c.memory = mode.setup;
        c.memory.push_back({mode.ea, g.m});
      }
      c.in = {.a = g.a, .x = mode.x, .y = mode.y, .p = g.p};
      c.out = {.a = g.a_out, .x = mode.x, .y = mode.y, .p = g.p_out};
      // LDA absolute,X is the one group member without the extra cycle.
      c.cost = (g.base == 0xA0 && mode.offset == 0x1D) ? 4 : mode.cost;
      cases.push_back(c);
    }
  }
  return cases;
}

// ASL, ROL, LSR, ROR, DEC, INC on memory in their four modes, and the
// accumulator forms of the shifts.
std::vector<Case> ModifyCases() {
  std::vector<Case> cases;
  struct Group {
    const char* name;
    // 0 in accumulator means the operation has no such form, as for DEC and INC here; the loop
    // below then adds no accumulator case.
    uint8_t accumulator, zp, zpx, abs, absx;
    uint8_t m, p, m_out, p_out;
  };
  // ROL and ROR start with C set, so the carry must come in at the other end: $80 becomes $01 and
  // $01 becomes $80, each also shifting a 1 out into C. INC of $FF gives 0 with Z set and C still
  // clear, since INC and DEC do not touch the carry.
  const Group groups[] = {
      {"ASL", 0x0A, 0x06, 0x16, 0x0E, 0x1E, 0x81, 0x20, 0x02, 0x21},
      {"ROL", 0x2A, 0x26, 0x36, 0x2E, 0x3E, 0x80, 0x21, 0x01, 0x21},
      {"LSR", 0x4A, 0x46, 0x56, 0x4E, 0x5E, 0x01, 0x20, 0x00, 0x23},
      {"ROR", 0x6A, 0x66, 0x76, 0x6E, 0x7E, 0x01, 0x21, 0x80, 0xA1},
      {"DEC", 0x00, 0xC6, 0xD6, 0xCE, 0xDE, 0x00, 0x20, 0xFF, 0xA0},
      {"INC", 0x00, 0xE6, 0xF6, 0xEE, 0xFE, 0xFF, 0x20, 0x00, 0x22},
  };
  for (const Group& g : groups) {
    struct Mode {
      const char* name;
      uint8_t opcode;
      std::vector<uint8_t> operand;
      uint8_t x;
      uint16_t ea;
      int cost;
    };
    const Mode modes[] = {
        {"zp", g.zp, {0x10}, 0, 0x0010, 5},
        {"zp,X wraps", g.zpx, {0xF0}, 0x20, 0x0010, 6},
        {"abs", g.abs, {0x34, 0x12}, 0, 0x1234, 6},
        {"abs,X", g.absx, {0xF0, 0x12}, 0x20, 0x1310, 7},
    };
    for (const Mode& mode : modes) {
      Case c;
      c.name = std::string(g.name) + " " + mode.name;
      c.code = {mode.opcode};
      c.code.insert(c.code.end(), mode.operand.begin(), mode.operand.end());
      c.memory = {{mode.ea, g.m}};
      // A holds $5A, unrelated to the operand, so a memory form that wrote its result to A as well
      // would fail.
      c.in = {.a = 0x5A, .x = mode.x, .p = g.p};
      c.out = {.a = 0x5A, .x = mode.x, .p = g.p_out};
      c.cost = mode.cost;
      c.expect = {{mode.ea, g.m_out}};
      cases.push_back(c);
    }
    if (g.accumulator != 0) {
      cases.push_back({.name = std::string(g.name) + " A", .code = {g.accumulator},
                       .in = {.a = g.m, .p = g.p}, .out = {.a = g.m_out, .p = g.p_out}, .cost = 2});
    }
  }
  return cases;
}

// Where the expected result is zero, several cases begin with another value in the target or in P,
// so that an instruction that did nothing would fail: TAX starts from X = 5 and P = $A0 and must
// end with X = 0 and P = $22.
std::vector<Case> LoadStoreCases() {
  // Page-zero pointers wrap: ($FF,X) with X = 0 and ($FF),Y both take the low byte $34 from $00FF
  // and the high byte $12 from $0000. Absolute sums wrap at 64 KB: $FFFE + 5 is $0003. Stores
  // expect P unchanged, and so does TXS, although the $80 it moves would set N in a load; TSX does
  // set flags.
  return {
      {.name = "LDX #", .code = {0xA2, 0x00}, .in = {.x = 5}, .out = {.p = 0x22}, .cost = 2},
      {.name = "LDX zp", .code = {0xA6, 0x10}, .memory = {{0x10, 0x80}},
       .out = {.x = 0x80, .p = 0xA0},
       .cost = 3},
      {.name = "LDX zp,Y wraps", .code = {0xB6, 0xF0}, .in = {.y = 0x20}, .memory = {{0x10, 0x7F}},
       .out = {.x = 0x7F, .y = 0x20}, .cost = 4},
      {.name = "LDX abs", .code = {0xAE, 0x34, 0x12}, .memory = {{0x1234, 0x01}}, .out = {.x = 1},
       .cost = 4},
      {.name = "LDX abs,Y", .code = {0xBE, 0xF0, 0x12}, .in = {.y = 0x20},
       .memory = {{0x1310, 0x02}},
       .out = {.x = 2, .y = 0x20}, .cost = 4},
      {.name = "LDY #", .code = {0xA0, 0x80}, .out = {.y = 0x80, .p = 0xA0}, .cost = 2},
      {.name = "LDY zp", .code = {0xA4, 0x10}, .in = {.y = 9}, .out = {.p = 0x22}, .cost = 3},
      {.name = "LDY zp,X wraps", .code = {0xB4, 0xF0}, .in = {.x = 0x20}, .memory = {{0x10, 0x33}},
       .out = {.x = 0x20, .y = 0x33}, .cost = 4},
      {.name = "LDY abs", .code = {0xAC, 0x34, 0x12}, .memory = {{0x1234, 0x44}},
       .out = {.y = 0x44},
       .cost = 4},
      {.name = "LDY abs,X", .code = {0xBC, 0xF0, 0x12}, .in = {.x = 0x20},
       .memory = {{0x1310, 0x55}},
       .out = {.x = 0x20, .y = 0x55}, .cost = 4},
      {.name = "LDA ($FF,X) takes its high byte from $0000", .code = {0xA1, 0xFF},
       .memory = {{0x00FF, 0x34}, {0x0000, 0x12}, {0x1234, 0x66}}, .out = {.a = 0x66}, .cost = 6},
      {.name = "LDA ($80,X) with X=$90 reads the pointer at $0010", .code = {0xA1, 0x80},
       .in = {.x = 0x90}, .memory = {{0x0010, 0x00}, {0x0011, 0x20}, {0x2000, 0x99}},
       .out = {.a = 0x99, .x = 0x90, .p = 0xA0}, .cost = 6},
      {.name = "LDA ($FF),Y takes its high byte from $0000", .code = {0xB1, 0xFF}, .in = {.y = 1},
       .memory = {{0x00FF, 0x34}, {0x0000, 0x12}, {0x1235, 0x67}}, .out = {.a = 0x67, .y = 1},
       .cost = 5},
      {.name = "LDA ($10),Y wraps past $FFFF", .code = {0xB1, 0x10}, .in = {.y = 5},
       .memory = {{0x0010, 0xFE}, {0x0011, 0xFF}, {0x0003, 0x42}}, .out = {.a = 0x42, .y = 5},
       .cost = 5},
      {.name = "LDA $FFF8,X wraps to $0008", .code = {0xBD, 0xF8, 0xFF}, .in = {.x = 0x10},
       .memory = {{0x0008, 0x43}}, .out = {.a = 0x43, .x = 0x10}, .cost = 4},
      {.name = "STA zp", .code = {0x85, 0x10}, .in = {.a = 0x11}, .out = {.a = 0x11}, .cost = 3,
       .expect = {{0x10, 0x11}}},
      {.name = "STA zp,X wraps", .code = {0x95, 0xF0}, .in = {.a = 0x12, .x = 0x20},
       .out = {.a = 0x12, .x = 0x20}, .cost = 4, .expect = {{0x10, 0x12}}},
      {.name = "STA abs", .code = {0x8D, 0x34, 0x12}, .in = {.a = 0x13}, .out = {.a = 0x13},
       .cost = 4,
       .expect = {{0x1234, 0x13}}},
      {.name = "STA abs,X", .code = {0x9D, 0xF0, 0x12}, .in = {.a = 0x14, .x = 0x20},
       .out = {.a = 0x14, .x = 0x20}, .cost = 5, .expect = {{0x1310, 0x14}}},
      {.name = "STA abs,Y", .code = {0x99, 0xF0, 0x12}, .in = {.a = 0x15, .y = 0x20},
       .out = {.a = 0x15, .y = 0x20}, .cost = 5, .expect = {{0x1310, 0x15}}},
      {.name = "STA (zp,X)", .code = {0x81, 0x40}, .in = {.a = 0x16, .x = 4},
       .memory = {{0x44, 0x00}, {0x45, 0x20}}, .out = {.a = 0x16, .x = 4}, .cost = 6,
       .expect = {{0x2000, 0x16}}},
      {.name = "STA (zp),Y", .code = {0x91, 0x50}, .in = {.a = 0x17, .y = 0x10},
       .memory = {{0x50, 0xF8}, {0x51, 0x20}}, .out = {.a = 0x17, .y = 0x10}, .cost = 6,
       .expect = {{0x2108, 0x17}}},
      {.name = "STX zp", .code = {0x86, 0x10}, .in = {.x = 0x21}, .out = {.x = 0x21}, .cost = 3,
       .expect = {{0x10, 0x21}}},
      {.name = "STX zp,Y wraps", .code = {0x96, 0xF0}, .in = {.x = 0x22, .y = 0x20},
       .out = {.x = 0x22, .y = 0x20}, .cost = 4, .expect = {{0x10, 0x22}}},
      {.name = "STX abs", .code = {0x8E, 0x34, 0x12}, .in = {.x = 0x23}, .out = {.x = 0x23},
       .cost = 4,
       .expect = {{0x1234, 0x23}}},
      {.name = "STY zp", .code = {0x84, 0x10}, .in = {.y = 0x31}, .out = {.y = 0x31}, .cost = 3,
       .expect = {{0x10, 0x31}}},
      {.name = "STY zp,X wraps", .code = {0x94, 0xF0}, .in = {.x = 0x20, .y = 0x32},
       .out = {.x = 0x20, .y = 0x32}, .cost = 4, .expect = {{0x10, 0x32}}},
      {.name = "STY abs", .code = {0x8C, 0x34, 0x12}, .in = {.y = 0x33}, .out = {.y = 0x33},
       .cost = 4,
       .expect = {{0x1234, 0x33}}},
      {.name = "TAX", .code = {0xAA}, .in = {.x = 5, .p = 0xA0}, .out = {.p = 0x22}, .cost = 2},
      {.name = "TAY", .code = {0xA8}, .in = {.a = 0x80}, .out = {.a = 0x80, .y = 0x80, .p = 0xA0},
       .cost = 2},
      {.name = "TXA", .code = {0x8A}, .in = {.a = 1, .x = 0x7F}, .out = {.a = 0x7F, .x = 0x7F},
       .cost = 2},
      {.name = "TYA", .code = {0x98}, .in = {.a = 1, .y = 0xFF},
       .out = {.a = 0xFF, .y = 0xFF, .p = 0xA0}, .cost = 2},
      {.name = "TSX with S=0 sets Z", .code = {0xBA}, .in = {.x = 7, .s = 0x00},
       .out = {.p = 0x22, .s = 0x00}, .cost = 2},
      {.name = "TXS changes no flag", .code = {0x9A}, .in = {.x = 0x80, .p = 0x22},
       .out = {.x = 0x80, .p = 0x22, .s = 0x80}, .cost = 2},
  };
}

// SBC takes C as the inverse of a borrow: $05 - $03 with C clear is $01, and a result below zero,
// as $03 - $05 = $FE, clears C. ADC of $80 and $FF gives $7F with C and V set, because two
// negative numbers added to a positive one. Compares work like a subtraction with no borrow in,
// but leave A and V alone.
std::vector<Case> ArithmeticCases() {
  // In decimal mode the expected flags differ from before in C alone. $99 + $01 gives $00 with C
  // set and Z still clear, and $10 - $01 gives $09 with Z still set. $09 + $01 carries between the
  // digits to $10; $00 - $01 borrows to $99 and clears C. BIT takes N and V from bits 7 and 6 of
  // memory and Z from A AND M, so $C0 with A = $01 sets all three.
  return {
      {.name = "ADC $FF+$01", .code = {0x69, 0x01}, .in = {.a = 0xFF}, .out = {.p = 0x23},
       .cost = 2},
      {.name = "ADC with carry in", .code = {0x69, 0x01}, .in = {.a = 0x01, .p = 0x21},
       .out = {.a = 0x03}, .cost = 2},
      {.name = "ADC $80+$FF overflows", .code = {0x69, 0xFF}, .in = {.a = 0x80},
       .out = {.a = 0x7F, .p = 0x61}, .cost = 2},
      {.name = "decimal ADC $09+$01", .code = {0x69, 0x01}, .in = {.a = 0x09, .p = 0x28},
       .out = {.a = 0x10, .p = 0x28}, .cost = 2},
      {.name = "decimal ADC $50+$50", .code = {0x69, 0x50}, .in = {.a = 0x50, .p = 0x28},
       .out = {.a = 0x00, .p = 0x29}, .cost = 2},
      {.name = "decimal ADC $99+$01 leaves Z clear", .code = {0x69, 0x01},
       .in = {.a = 0x99, .p = 0x28},
       .out = {.a = 0x00, .p = 0x29}, .cost = 2},
      {.name = "decimal ADC keeps N and V", .code = {0x69, 0x01}, .in = {.a = 0x01, .p = 0xE8},
       .out = {.a = 0x02, .p = 0xE8}, .cost = 2},
      {.name = "SBC $05-$03", .code = {0xE9, 0x03}, .in = {.a = 0x05, .p = 0x21},
       .out = {.a = 0x02, .p = 0x21}, .cost = 2},
      {.name = "SBC $03-$05 borrows", .code = {0xE9, 0x05}, .in = {.a = 0x03, .p = 0x21},
       .out = {.a = 0xFE, .p = 0xA0}, .cost = 2},
      {.name = "SBC with borrow in", .code = {0xE9, 0x03}, .in = {.a = 0x05, .p = 0x20},
       .out = {.a = 0x01, .p = 0x21}, .cost = 2},
      {.name = "decimal SBC $50-$25", .code = {0xE9, 0x25}, .in = {.a = 0x50, .p = 0x29},
       .out = {.a = 0x25, .p = 0x29}, .cost = 2},
      {.name = "decimal SBC $00-$01", .code = {0xE9, 0x01}, .in = {.a = 0x00, .p = 0x29},
       .out = {.a = 0x99, .p = 0x28}, .cost = 2},
      {.name = "decimal SBC $10-$01 keeps Z", .code = {0xE9, 0x01}, .in = {.a = 0x10, .p = 0x2B},
       .out = {.a = 0x09, .p = 0x2B}, .cost = 2},
      {.name = "CMP equal", .code = {0xC9, 0x42}, .in = {.a = 0x42}, .out = {.a = 0x42, .p = 0x23},
       .cost = 2},
      {.name = "CMP leaves V", .code = {0xC9, 0x20}, .in = {.a = 0x10, .p = 0x60},
       .out = {.a = 0x10, .p = 0xE0}, .cost = 2},
      {.name = "CPX #", .code = {0xE0, 0x10}, .in = {.x = 0x20}, .out = {.x = 0x20, .p = 0x21},
       .cost = 2},
      {.name = "CPX zp", .code = {0xE4, 0x10}, .in = {.x = 0x20}, .memory = {{0x10, 0x20}},
       .out = {.x = 0x20, .p = 0x23}, .cost = 3},
      {.name = "CPX abs", .code = {0xEC, 0x34, 0x12}, .in = {.x = 0x00}, .memory = {{0x1234, 0x01}},
       .out = {.p = 0xA0}, .cost = 4},
      {.name = "CPY #", .code = {0xC0, 0x10}, .in = {.y = 0x20}, .out = {.y = 0x20, .p = 0x21},
       .cost = 2},
      {.name = "CPY zp", .code = {0xC4, 0x10}, .in = {.y = 0x20}, .memory = {{0x10, 0x20}},
       .out = {.y = 0x20, .p = 0x23}, .cost = 3},
      {.name = "CPY abs", .code = {0xCC, 0x34, 0x12}, .in = {.y = 0x00}, .memory = {{0x1234, 0x01}},
       .out = {.p = 0xA0}, .cost = 4},
      {.name = "BIT zp $C0 with A=$01", .code = {0x24, 0x10}, .in = {.a = 0x01},
       .memory = {{0x10, 0xC0}}, .out = {.a = 0x01, .p = 0xE2}, .cost = 3},
      {.name = "BIT abs clears N and V", .code = {0x2C, 0x34, 0x12}, .in = {.a = 0xFF, .p = 0xE2},
       .memory = {{0x1234, 0x01}}, .out = {.a = 0xFF, .p = 0x20}, .cost = 4},
      {.name = "INX wraps", .code = {0xE8}, .in = {.x = 0xFF}, .out = {.p = 0x22}, .cost = 2},
      {.name = "INY", .code = {0xC8}, .in = {.y = 0x7F}, .out = {.y = 0x80, .p = 0xA0}, .cost = 2},
      {.name = "DEX", .code = {0xCA}, .in = {.x = 0x01}, .out = {.p = 0x22}, .cost = 2},
      {.name = "DEY wraps", .code = {0x88}, .in = {.y = 0x00}, .out = {.y = 0xFF, .p = 0xA0},
       .cost = 2},
  };
}

std::vector<Case> FlowCases() {
  // The stack stays in page 1: PHA at S = $00 writes $0100 and S becomes $FF. RTS pulls $FF and
  // $12 across that edge and adds 1 to $12FF, giving $1300. JSR at $8000 pushes $8002. JMP ($12FF)
  // takes its high byte from $1200; with the $56 at $1300 it would land on $5634.
  return {
      {.name = "CLC", .code = {0x18}, .in = {.p = 0xFF}, .out = {.p = 0xFE}, .cost = 2},
      {.name = "SEC", .code = {0x38}, .out = {.p = 0x21}, .cost = 2},
      {.name = "CLI", .code = {0x58}, .in = {.p = 0xFF}, .out = {.p = 0xFB}, .cost = 2},
      {.name = "SEI", .code = {0x78}, .out = {.p = 0x24}, .cost = 2},
      {.name = "CLV", .code = {0xB8}, .in = {.p = 0xFF}, .out = {.p = 0xBF}, .cost = 2},
      {.name = "CLD", .code = {0xD8}, .in = {.p = 0xFF}, .out = {.p = 0xF7}, .cost = 2},
      {.name = "SED", .code = {0xF8}, .out = {.p = 0x28}, .cost = 2},
      {.name = "NOP", .code = {0xEA}, .in = {.a = 1, .x = 2, .y = 3, .p = 0xFF},
       .out = {.a = 1, .x = 2, .y = 3, .p = 0xFF}, .cost = 2},
      {.name = "PHA with S=$00", .code = {0x48}, .in = {.a = 0x5A, .s = 0x00},
       .out = {.a = 0x5A, .s = 0xFF}, .cost = 3, .expect = {{0x0100, 0x5A}}},
      {.name = "PLA with S=$FF", .code = {0x68}, .in = {.s = 0xFF}, .memory = {{0x0100, 0x80}},
       .out = {.a = 0x80, .p = 0xA0, .s = 0x00}, .cost = 4},
      {.name = "PHP pushes P as it is", .code = {0x08}, .in = {.p = 0x22},
       .out = {.p = 0x22, .s = 0xFC},
       .cost = 3, .expect = {{0x01FD, 0x22}}},
      {.name = "PLP sets B and bit 5", .code = {0x28}, .in = {.s = 0xFC},
       .memory = {{0x01FD, 0x00}},
       .out = {.p = 0x30}, .cost = 4},
      {.name = "RTI takes B as pulled", .code = {0x40}, .in = {.s = 0xFA},
       .memory = {{0x01FB, 0x00}, {0x01FC, 0x34}, {0x01FD, 0x12}}, .out = {.p = 0x20}, .cost = 6,
       .pc = 0x1234},
      {.name = "RTI pulling $DF", .code = {0x40}, .in = {.s = 0xFA},
       .memory = {{0x01FB, 0xDF}, {0x01FC, 0x00}, {0x01FD, 0x80}}, .out = {.p = 0xFF}, .cost = 6,
       .pc = 0x8000},
      {.name = "RTS wraps the stack", .code = {0x60}, .in = {.s = 0xFE},
       .memory = {{0x01FF, 0xFF}, {0x0100, 0x12}}, .out = {.s = 0x00}, .cost = 6, .pc = 0x1300},
      {.name = "JSR at $8000 with S=$00", .code = {0x20, 0x34, 0x12}, .in = {.s = 0x00},
       .out = {.s = 0xFE}, .cost = 6, .expect = {{0x0100, 0x80}, {0x01FF, 0x02}}, .pc = 0x1234,
       .at = 0x8000},
      {.name = "JMP abs", .code = {0x4C, 0x34, 0x12}, .cost = 3, .pc = 0x1234},
      {.name = "JMP ($12FF) stays in its page", .code = {0x6C, 0xFF, 0x12},
       .memory = {{0x12FF, 0x34}, {0x1200, 0x12}, {0x1300, 0x56}}, .cost = 5, .pc = 0x1234},
      {.name = "BRK at $8000", .code = {0x00}, .in = {.p = 0x2B, .s = 0xFF},
       .memory = {{0xFFFE, 0x78}, {0xFFFF, 0x56}}, .out = {.p = 0x27, .s = 0xFC}, .cost = 7,
       .expect = {{0x01FF, 0x80}, {0x01FE, 0x02}, {0x01FD, 0x3B}}, .pc = 0x5678, .at = 0x8000},
  };
}

std::vector<Case> BranchCases() {
  std::vector<Case> cases;
  struct Branch {
    const char* name;
    uint8_t opcode;
    // Two P values differing in the tested flag alone, one for each outcome.
    uint8_t taken_p, untaken_p;
  };
  const Branch branches[] = {
      {"BPL", 0x10, 0x20, 0xA0}, {"BMI", 0x30, 0xA0, 0x20}, {"BVC", 0x50, 0x20, 0x60},
      {"BVS", 0x70, 0x60, 0x20}, {"BCC", 0x90, 0x20, 0x21}, {"BCS", 0xB0, 0x21, 0x20},
      {"BNE", 0xD0, 0x20, 0x22}, {"BEQ", 0xF0, 0x22, 0x20},
  };
  for (const Branch& b : branches) {
    const std::string name = b.name;
    // The offset counts from the byte after the branch: $0302 + $10 is $0312. CpuExecute charges 2
    // whether or not the branch is taken; the extra cycles for taken branches belong to
    // CpuStepTimed.
    cases.push_back({.name = name + " taken", .code = {b.opcode, 0x10}, .in = {.p = b.taken_p},
                     .out = {.p = b.taken_p}, .cost = 2, .pc = 0x0312});
    // $FC is -4, so $0302 goes back to $02FE, over a page boundary at the same cost.
    cases.push_back({.name = name + " back", .code = {b.opcode, 0xFC}, .in = {.p = b.taken_p},
                     .out = {.p = b.taken_p}, .cost = 2, .pc = 0x02FE});
    cases.push_back({.name = name + " not taken", .code = {b.opcode, 0x10},
                     .in = {.p = b.untaken_p}, .out = {.p = b.untaken_p}, .cost = 2});
  }
  // The target is cut to 16 bits: $FFF2 + $7F is $10071, so PC is $0071. The case after goes the
  // other way, $0007 - $80 to $FF87. P defaults to $20, Z clear, so BNE is taken.
  cases.push_back({.name = "BNE across $FFFF", .code = {0xD0, 0x7F}, .cost = 2, .pc = 0x0071,
                   .at = 0xFFF0});
  cases.push_back({.name = "BNE back across $0000", .code = {0xD0, 0x80}, .cost = 2, .pc = 0xFF87,
                   .at = 0x0005});
  return cases;
}

TEST(CpuInstructions, AluGroupInEveryMode) {
  for (const Case& c : AluCases()) RunCase(c);
}

TEST(CpuInstructions, ReadModifyWriteInEveryMode) {
  for (const Case& c : ModifyCases()) RunCase(c);
}

TEST(CpuInstructions, LoadsStoresAndTransfers) {
  for (const Case& c : LoadStoreCases()) RunCase(c);
}

TEST(CpuInstructions, ArithmeticCompareAndBit) {
  for (const Case& c : ArithmeticCases()) RunCase(c);
}

TEST(CpuInstructions, FlagsStackAndJumps) {
  for (const Case& c : FlowCases()) RunCase(c);
}

TEST(CpuInstructions, Branches) {
  for (const Case& c : BranchCases()) RunCase(c);
}

// The tables above reach every documented opcode.
TEST(CpuInstructions, EveryDocumentedOpcodeIsInATable) {
  std::set<uint8_t> covered;
  // A table missing from this list would leave its opcodes counted as untested even if a test runs
  // it, unless another table has them.
  for (auto table :
       {AluCases, ModifyCases, LoadStoreCases, ArithmeticCases, FlowCases, BranchCases}) {
    for (const Case& c : table()) covered.insert(c.code[0]);
  }
  int documented = 0;
  for (int op = 0; op < 256; ++op) {
    // The same rule as in cpu_core_test.cpp, written out again: 105 opcodes match it, which leaves
    // 151. Change both together, or the two tests will disagree on which opcodes are documented.
    bool undocumented = (op & 3) == 3 || ((op & 0x0F) == 2 && op != 0xA2);
    for (int v : {0x04, 0x0C, 0x14, 0x1A, 0x1C, 0x34, 0x3A, 0x3C, 0x44, 0x54, 0x5A, 0x5C, 0x64,
                  0x74, 0x7A, 0x7C, 0x80, 0x89, 0x9C, 0x9E, 0xD4, 0xDA, 0xDC, 0xF4, 0xFA, 0xFC}) {
      undocumented = undocumented || op == v;
    }
    if (undocumented) continue;
    ++documented;
    EXPECT_TRUE(covered.count(static_cast<uint8_t>(op))) << "opcode " << op << " not tested";
  }
  EXPECT_EQ(documented, 151);
}

}  // namespace
