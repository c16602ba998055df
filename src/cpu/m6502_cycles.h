// The 6502's cycle counts as the console counts them: the documented count
// for each opcode and addressing mode, and which extra rule it follows (one
// more cycle for a read whose indexed address crosses a page, one more for a
// taken branch and another when it lands on another page). The core charges
// them as it runs on a bus that takes them (ChargesCycles); the timing
// header works them out ahead of an instruction from the same tables.
#pragma once

#include <array>
#include <cstdint>

#include "cpu/m6502_registers.h"
#include "cpu/m6502_tables.h"

namespace chiptape {

// The documented cycle counts, extras left out. The values that are no
// documented instruction keep the core's own table: they run as one-byte
// no-ops under every set of rules.
inline constexpr std::array<uint8_t, 256> kDocumentedCycles = [] {
  std::array<uint8_t, 256> t = CycleTable;
  constexpr struct {
    uint8_t opcode, cycles;
  } kDocumented[] = {
      // ADC, AND, CMP, EOR, LDA, ORA, SBC: #imm zp zp,X abs abs,X abs,Y (zp,X) (zp),Y
      {0x69, 2}, {0x65, 3}, {0x75, 4}, {0x6D, 4}, {0x7D, 4}, {0x79, 4}, {0x61, 6}, {0x71, 5},
      {0x29, 2}, {0x25, 3}, {0x35, 4}, {0x2D, 4}, {0x3D, 4}, {0x39, 4}, {0x21, 6}, {0x31, 5},
      {0xC9, 2}, {0xC5, 3}, {0xD5, 4}, {0xCD, 4}, {0xDD, 4}, {0xD9, 4}, {0xC1, 6}, {0xD1, 5},
      {0x49, 2}, {0x45, 3}, {0x55, 4}, {0x4D, 4}, {0x5D, 4}, {0x59, 4}, {0x41, 6}, {0x51, 5},
      {0xA9, 2}, {0xA5, 3}, {0xB5, 4}, {0xAD, 4}, {0xBD, 4}, {0xB9, 4}, {0xA1, 6}, {0xB1, 5},
      {0x09, 2}, {0x05, 3}, {0x15, 4}, {0x0D, 4}, {0x1D, 4}, {0x19, 4}, {0x01, 6}, {0x11, 5},
      {0xE9, 2}, {0xE5, 3}, {0xF5, 4}, {0xED, 4}, {0xFD, 4}, {0xF9, 4}, {0xE1, 6}, {0xF1, 5},
      // STA: zp zp,X abs abs,X abs,Y (zp,X) (zp),Y; STX; STY
      {0x85, 3}, {0x95, 4}, {0x8D, 4}, {0x9D, 5}, {0x99, 5}, {0x81, 6}, {0x91, 6},
      {0x86, 3}, {0x96, 4}, {0x8E, 4}, {0x84, 3}, {0x94, 4}, {0x8C, 4},
      // LDX #imm zp zp,Y abs abs,Y; LDY #imm zp zp,X abs abs,X
      {0xA2, 2}, {0xA6, 3}, {0xB6, 4}, {0xAE, 4}, {0xBE, 4},
      {0xA0, 2}, {0xA4, 3}, {0xB4, 4}, {0xAC, 4}, {0xBC, 4},
      // CPX, CPY: #imm zp abs; BIT zp abs
      {0xE0, 2}, {0xE4, 3}, {0xEC, 4}, {0xC0, 2}, {0xC4, 3}, {0xCC, 4}, {0x24, 3}, {0x2C, 4},
      // ASL, LSR, ROL, ROR: A zp zp,X abs abs,X; DEC, INC: zp zp,X abs abs,X
      {0x0A, 2}, {0x06, 5}, {0x16, 6}, {0x0E, 6}, {0x1E, 7},
      {0x4A, 2}, {0x46, 5}, {0x56, 6}, {0x4E, 6}, {0x5E, 7},
      {0x2A, 2}, {0x26, 5}, {0x36, 6}, {0x2E, 6}, {0x3E, 7},
      {0x6A, 2}, {0x66, 5}, {0x76, 6}, {0x6E, 6}, {0x7E, 7},
      {0xC6, 5}, {0xD6, 6}, {0xCE, 6}, {0xDE, 7}, {0xE6, 5}, {0xF6, 6}, {0xEE, 6}, {0xFE, 7},
      // Register and flag instructions, the stack, jumps, BRK and NOP.
      {0xE8, 2}, {0xC8, 2}, {0xCA, 2}, {0x88, 2}, {0xAA, 2}, {0xA8, 2}, {0x8A, 2}, {0x98, 2},
      {0xBA, 2}, {0x9A, 2}, {0x18, 2}, {0x38, 2}, {0x58, 2}, {0x78, 2}, {0xB8, 2}, {0xD8, 2},
      {0xF8, 2}, {0x48, 3}, {0x68, 4}, {0x08, 3}, {0x28, 4}, {0x4C, 3}, {0x6C, 5}, {0x20, 6},
      {0x60, 6}, {0x40, 6}, {0x00, 7}, {0xEA, 2},
      // The branches, untaken.
      {0x10, 2}, {0x30, 2}, {0x50, 2}, {0x70, 2}, {0x90, 2}, {0xB0, 2}, {0xD0, 2}, {0xF0, 2},
  };
  for (const auto& d : kDocumented) t[d.opcode] = d.cycles;
  return t;
}();

// The cycles of an interrupt's entry (IRQ or NMI): the pushes and the vector.
inline constexpr uint32_t kInterruptCycles = 7;

namespace m6502_timing {

enum class Extra : uint8_t { kNone, kIndexedX, kIndexedY, kIndirectY, kBranch };

// Which extra rule an opcode follows: the reads through abs,X, abs,Y and
// (zp),Y, and the branches. Stores and read-modify-writes take their fixed count.
inline constexpr std::array<Extra, 256> kExtras = [] {
  std::array<Extra, 256> t{};
  for (uint8_t base : {0x00, 0x20, 0x40, 0x60, 0xA0, 0xC0, 0xE0}) {
    t[base + 0x1D] = Extra::kIndexedX;
    t[base + 0x19] = Extra::kIndexedY;
    t[base + 0x11] = Extra::kIndirectY;
  }
  t[0xBE] = Extra::kIndexedY;  // LDX abs,Y
  t[0xBC] = Extra::kIndexedX;  // LDY abs,X
  for (uint8_t branch : {0x10, 0x30, 0x50, 0x70, 0x90, 0xB0, 0xD0, 0xF0}) t[branch] = Extra::kBranch;
  return t;
}();

inline bool BranchTaken(uint8_t opcode, uint8_t p) {
  // Bits 7-6 of the opcode name the flag (N, V, C, Z), bit 5 the value wanted.
  static constexpr uint8_t kFlags[4] = {kFlagN, kFlagV, kFlagC, kFlagZ};
  const bool set = (p & kFlags[opcode >> 6]) != 0;
  return set == ((opcode & 0x20) != 0);
}

inline bool CrossesPage(uint16_t base, uint8_t index) { return ((base & 0xFF) + index) > 0xFF; }

}  // namespace m6502_timing

// A bus that takes the cycles of each instruction as it runs: Charge(n) is
// called with the documented count before the instruction's first access and
// with each extra before the access it delays, so that every access is
// placed at the instruction's last cycle.
template <class Bus>
concept ChargesCycles = requires(Bus bus) { bus.Charge(uint32_t{}); };

}  // namespace chiptape
