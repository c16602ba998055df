// The NMOS 6502 core: reset and the execution loop over the register record.
//
// The core is a template on its bus, passed by value (a small handle to the
// memory it reaches): Bus is any type with
//   uint8_t Read(uint16_t address);
//   void Write(uint16_t address, uint8_t value);
// and optionally uint8_t Fetch(uint16_t address), used for opcode and
// operand bytes, which must answer as Read does. So the production bus
// (NsfBus in nsf/memory_bus.h) inlines into the dispatch switch, and tests
// run the very same code over a flat 64 KB array.
#pragma once

#include <cstdint>

#include "cpu/m6502_ops.h"
#include "cpu/m6502_registers.h"
#include "cpu/m6502_tables.h"

namespace chiptape {

// Registers as after a reset, PC from the vector at $FFFC.
template <class Bus>
inline void CpuReset(M6502& cpu, Bus bus) {
  cpu.y = cpu.x = cpu.a = 0;
  cpu.p = kFlagBit5 | kFlagZ;
  cpu.s = 0xFF;
  uint8_t lo = bus.Read(0xFFFC);
  cpu.pc = static_cast<uint16_t>(lo | (bus.Read(0xFFFD) << 8));
}

// Runs instructions while budget is above 0, charging each its CycleTable
// cost before it runs. Returns what is left of the budget: the budget
// unchanged when it was 0 or less, else 0 down to -7. The 105 opcodes that
// are not documented instructions are one-byte no-ops. On a bus that takes
// cycles (ChargesCycles) each instruction's cost is its documented count,
// charged to the bus with the extras as the instruction runs.
template <class Bus>
[[gnu::always_inline]] inline int32_t CpuExecute(M6502& cpu, Bus bus, int32_t budget) {
  M6502Ops<Bus> o{cpu, bus};
  M6502& c = cpu;

// The eight addressing modes of ORA, AND, EOR, ADC, LDA, CMP and SBC,
// which sit at the same offsets from the group's base opcode.
#define CHIPTAPE_ALU_GROUP(base, op)                               \
  case (base) + 0x09: o.op(o.Fetch()); break;         /* #imm */   \
  case (base) + 0x05: o.op(o.Read(o.Zp())); break;    /* zp */     \
  case (base) + 0x15: o.op(o.Read(o.ZpX())); break;   /* zp,X */   \
  case (base) + 0x0D: o.op(o.Read(o.Abs())); break;   /* abs */    \
  case (base) + 0x1D: o.op(o.Read(o.AbsXRead())); break;  /* abs,X */  \
  case (base) + 0x19: o.op(o.Read(o.AbsYRead())); break;  /* abs,Y */  \
  case (base) + 0x01: o.op(o.Read(o.IndX())); break;      /* (zp,X) */ \
  case (base) + 0x11: o.op(o.Read(o.IndYRead())); break;  /* (zp),Y */

// ASL, ROL, LSR, ROR, DEC and INC on memory: one read, one write.
#define CHIPTAPE_MODIFY(opcode, mode, op) \
  case (opcode): {                        \
    uint16_t ea = o.mode();               \
    o.Write(ea, o.op(o.Read(ea)));        \
    break;                                \
  }

  while (budget > 0) {
    uint8_t opcode = o.Fetch();
    int32_t cost;
    if constexpr (ChargesCycles<Bus>) {
      cost = kDocumentedCycles[opcode];
      bus.Charge(static_cast<uint32_t>(cost));
    } else {
      cost = CycleTable[opcode];
    }
    // Telling the compiler what the table guarantees lets a caller that
    // passes budget 1 or 2 drop the loop and the table lookup altogether.
    if (cost < kMinimumCost) __builtin_unreachable();
    budget -= cost;
    switch (opcode) {
      // ORA: $09 #imm, $05 zp, $15 zp,X, $0D abs, $1D abs,X, $19 abs,Y, $01 (zp,X), $11 (zp),Y
      CHIPTAPE_ALU_GROUP(0x00, Ora)
      // AND: $29 #imm, $25 zp, $35 zp,X, $2D abs, $3D abs,X, $39 abs,Y, $21 (zp,X), $31 (zp),Y
      CHIPTAPE_ALU_GROUP(0x20, And)
      // EOR: $49 #imm, $45 zp, $55 zp,X, $4D abs, $5D abs,X, $59 abs,Y, $41 (zp,X), $51 (zp),Y
      CHIPTAPE_ALU_GROUP(0x40, Eor)
      // ADC: $69 #imm, $65 zp, $75 zp,X, $6D abs, $7D abs,X, $79 abs,Y, $61 (zp,X), $71 (zp),Y
      CHIPTAPE_ALU_GROUP(0x60, Adc)
      // LDA: $A9 #imm, $A5 zp, $B5 zp,X, $AD abs, $BD abs,X, $B9 abs,Y, $A1 (zp,X), $B1 (zp),Y
      CHIPTAPE_ALU_GROUP(0xA0, Lda)
      // CMP: $C9 #imm, $C5 zp, $D5 zp,X, $CD abs, $DD abs,X, $D9 abs,Y, $C1 (zp,X), $D1 (zp),Y
      CHIPTAPE_ALU_GROUP(0xC0, Cmp)
      // SBC: $E9 #imm, $E5 zp, $F5 zp,X, $ED abs, $FD abs,X, $F9 abs,Y, $E1 (zp,X), $F1 (zp),Y
      CHIPTAPE_ALU_GROUP(0xE0, Sbc)

      // STA (no immediate form) and the other stores never read their target.
      case 0x85: o.Write(o.Zp(), c.a); break;    // STA zp
      case 0x95: o.Write(o.ZpX(), c.a); break;   // STA zp,X
      case 0x8D: o.Write(o.Abs(), c.a); break;   // STA abs
      case 0x9D: o.Write(o.AbsX(), c.a); break;  // STA abs,X
      case 0x99: o.Write(o.AbsY(), c.a); break;  // STA abs,Y
      case 0x81: o.Write(o.IndX(), c.a); break;  // STA (zp,X)
      case 0x91: o.Write(o.IndY(), c.a); break;  // STA (zp),Y
      case 0x86: o.Write(o.Zp(), c.x); break;    // STX zp
      case 0x96: o.Write(o.ZpY(), c.x); break;   // STX zp,Y
      case 0x8E: o.Write(o.Abs(), c.x); break;   // STX abs
      case 0x84: o.Write(o.Zp(), c.y); break;    // STY zp
      case 0x94: o.Write(o.ZpX(), c.y); break;   // STY zp,X
      case 0x8C: o.Write(o.Abs(), c.y); break;   // STY abs

      case 0xA2: o.Load(c.x, o.Fetch()); break;         // LDX #imm
      case 0xA6: o.Load(c.x, o.Read(o.Zp())); break;    // LDX zp
      case 0xB6: o.Load(c.x, o.Read(o.ZpY())); break;   // LDX zp,Y
      case 0xAE: o.Load(c.x, o.Read(o.Abs())); break;   // LDX abs
      case 0xBE: o.Load(c.x, o.Read(o.AbsYRead())); break;  // LDX abs,Y
      case 0xA0: o.Load(c.y, o.Fetch()); break;         // LDY #imm
      case 0xA4: o.Load(c.y, o.Read(o.Zp())); break;    // LDY zp
      case 0xB4: o.Load(c.y, o.Read(o.ZpX())); break;   // LDY zp,X
      case 0xAC: o.Load(c.y, o.Read(o.Abs())); break;   // LDY abs
      case 0xBC: o.Load(c.y, o.Read(o.AbsXRead())); break;  // LDY abs,X

      case 0xE0: o.Compare(c.x, o.Fetch()); break;        // CPX #imm
      case 0xE4: o.Compare(c.x, o.Read(o.Zp())); break;   // CPX zp
      case 0xEC: o.Compare(c.x, o.Read(o.Abs())); break;  // CPX abs
      case 0xC0: o.Compare(c.y, o.Fetch()); break;        // CPY #imm
      case 0xC4: o.Compare(c.y, o.Read(o.Zp())); break;   // CPY zp
      case 0xCC: o.Compare(c.y, o.Read(o.Abs())); break;  // CPY abs
      case 0x24: o.Bit(o.Read(o.Zp())); break;            // BIT zp
      case 0x2C: o.Bit(o.Read(o.Abs())); break;           // BIT abs

      case 0x0A: c.a = o.Asl(c.a); break;  // ASL A
      CHIPTAPE_MODIFY(0x06, Zp, Asl)       // ASL zp
      CHIPTAPE_MODIFY(0x16, ZpX, Asl)      // ASL zp,X
      CHIPTAPE_MODIFY(0x0E, Abs, Asl)      // ASL abs
      CHIPTAPE_MODIFY(0x1E, AbsX, Asl)     // ASL abs,X
      case 0x2A: c.a = o.Rol(c.a); break;  // ROL A
      CHIPTAPE_MODIFY(0x26, Zp, Rol)       // ROL zp
      CHIPTAPE_MODIFY(0x36, ZpX, Rol)      // ROL zp,X
      CHIPTAPE_MODIFY(0x2E, Abs, Rol)      // ROL abs
      CHIPTAPE_MODIFY(0x3E, AbsX, Rol)     // ROL abs,X
      case 0x4A: c.a = o.Lsr(c.a); break;  // LSR A
      CHIPTAPE_MODIFY(0x46, Zp, Lsr)       // LSR zp
      CHIPTAPE_MODIFY(0x56, ZpX, Lsr)      // LSR zp,X
      CHIPTAPE_MODIFY(0x4E, Abs, Lsr)      // LSR abs
      CHIPTAPE_MODIFY(0x5E, AbsX, Lsr)     // LSR abs,X
      case 0x6A: c.a = o.Ror(c.a); break;  // ROR A
      CHIPTAPE_MODIFY(0x66, Zp, Ror)       // ROR zp
      CHIPTAPE_MODIFY(0x76, ZpX, Ror)      // ROR zp,X
      CHIPTAPE_MODIFY(0x6E, Abs, Ror)      // ROR abs
      CHIPTAPE_MODIFY(0x7E, AbsX, Ror)     // ROR abs,X
      CHIPTAPE_MODIFY(0xC6, Zp, Dec)       // DEC zp
      CHIPTAPE_MODIFY(0xD6, ZpX, Dec)      // DEC zp,X
      CHIPTAPE_MODIFY(0xCE, Abs, Dec)      // DEC abs
      CHIPTAPE_MODIFY(0xDE, AbsX, Dec)     // DEC abs,X
      CHIPTAPE_MODIFY(0xE6, Zp, Inc)       // INC zp
      CHIPTAPE_MODIFY(0xF6, ZpX, Inc)      // INC zp,X
      CHIPTAPE_MODIFY(0xEE, Abs, Inc)      // INC abs
      CHIPTAPE_MODIFY(0xFE, AbsX, Inc)     // INC abs,X

      case 0xE8: c.x = o.Inc(c.x); break;  // INX
      case 0xC8: c.y = o.Inc(c.y); break;  // INY
      case 0xCA: c.x = o.Dec(c.x); break;  // DEX
      case 0x88: c.y = o.Dec(c.y); break;  // DEY

      case 0xAA: o.Load(c.x, c.a); break;  // TAX
      case 0xA8: o.Load(c.y, c.a); break;  // TAY
      case 0x8A: o.Load(c.a, c.x); break;  // TXA
      case 0x98: o.Load(c.a, c.y); break;  // TYA
      case 0xBA: o.Load(c.x, c.s); break;  // TSX
      case 0x9A: c.s = c.x; break;         // TXS

      case 0x10: o.Branch(!(c.p & kFlagN)); break;  // BPL rel
      case 0x30: o.Branch(c.p & kFlagN); break;     // BMI rel
      case 0x50: o.Branch(!(c.p & kFlagV)); break;  // BVC rel
      case 0x70: o.Branch(c.p & kFlagV); break;     // BVS rel
      case 0x90: o.Branch(!(c.p & kFlagC)); break;  // BCC rel
      case 0xB0: o.Branch(c.p & kFlagC); break;     // BCS rel
      case 0xD0: o.Branch(!(c.p & kFlagZ)); break;  // BNE rel
      case 0xF0: o.Branch(c.p & kFlagZ); break;     // BEQ rel

      case 0x18: c.p &= ~kFlagC; break;  // CLC
      case 0x38: c.p |= kFlagC; break;   // SEC
      case 0x58: c.p &= ~kFlagI; break;  // CLI
      case 0x78: c.p |= kFlagI; break;   // SEI
      case 0xB8: c.p &= ~kFlagV; break;  // CLV
      case 0xD8: c.p &= ~kFlagD; break;  // CLD
      case 0xF8: c.p |= kFlagD; break;   // SED

      case 0x48: o.Push(c.a); break;            // PHA
      case 0x68: o.Load(c.a, o.Pull()); break;  // PLA
      // PHP pushes P as it is; PLP always leaves B and bit 5 set.
      case 0x08: o.Push(c.p); break;                          // PHP
      case 0x28: c.p = o.Pull() | kFlagB | kFlagBit5; break;  // PLP

      case 0x4C: c.pc = o.Fetch16(); break;  // JMP abs
      case 0x6C: {                           // JMP (abs)
        // The pointer's high byte comes from the same page: JMP ($12FF) reads $1200.
        uint16_t pointer = o.Fetch16();
        uint8_t lo = o.Read(pointer);
        uint16_t high_at = static_cast<uint16_t>((pointer & 0xFF00) | ((pointer + 1) & 0x00FF));
        c.pc = static_cast<uint16_t>(lo | (o.Read(high_at) << 8));
        break;
      }
      case 0x20: {  // JSR abs
        // Pushes the address of JSR's last byte; RTS adds the 1 back.
        uint8_t lo = o.Fetch();
        uint8_t hi = o.Read(c.pc);
        o.Push(static_cast<uint8_t>(c.pc >> 8));
        o.Push(static_cast<uint8_t>(c.pc));
        c.pc = static_cast<uint16_t>(lo | (hi << 8));
        break;
      }
      case 0x60: {  // RTS
        uint8_t lo = o.Pull();
        uint8_t hi = o.Pull();
        c.pc = static_cast<uint16_t>((lo | (hi << 8)) + 1);
        break;
      }
      case 0x40: {  // RTI
        c.p = o.Pull() | kFlagBit5;
        uint8_t lo = o.Pull();
        uint8_t hi = o.Pull();
        c.pc = static_cast<uint16_t>(lo | (hi << 8));
        break;
      }
      case 0x00: {  // BRK
        // The byte after BRK is skipped unread; B is set only in the pushed copy.
        ++c.pc;
        o.Push(static_cast<uint8_t>(c.pc >> 8));
        o.Push(static_cast<uint8_t>(c.pc));
        o.Push(c.p | kFlagB);
        c.p = static_cast<uint8_t>((c.p & ~kFlagD) | kFlagI);
        uint8_t lo = o.Read(0xFFFE);
        c.pc = static_cast<uint16_t>(lo | (o.Read(0xFFFF) << 8));
        break;
      }

      case 0xEA: break;  // NOP

      // The 105 values that are not documented instructions: one-byte no-ops.
      // With every value listed the jump table needs no range test.
      case 0x02: case 0x03: case 0x04: case 0x07: case 0x0B: case 0x0C: case 0x0F: case 0x12:
      case 0x13: case 0x14: case 0x17: case 0x1A: case 0x1B: case 0x1C: case 0x1F: case 0x22:
      case 0x23: case 0x27: case 0x2B: case 0x2F: case 0x32: case 0x33: case 0x34: case 0x37:
      case 0x3A: case 0x3B: case 0x3C: case 0x3F: case 0x42: case 0x43: case 0x44: case 0x47:
      case 0x4B: case 0x4F: case 0x52: case 0x53: case 0x54: case 0x57: case 0x5A: case 0x5B:
      case 0x5C: case 0x5F: case 0x62: case 0x63: case 0x64: case 0x67: case 0x6B: case 0x6F:
      case 0x72: case 0x73: case 0x74: case 0x77: case 0x7A: case 0x7B: case 0x7C: case 0x7F:
      case 0x80: case 0x82: case 0x83: case 0x87: case 0x89: case 0x8B: case 0x8F: case 0x92:
      case 0x93: case 0x97: case 0x9B: case 0x9C: case 0x9E: case 0x9F: case 0xA3: case 0xA7:
      case 0xAB: case 0xAF: case 0xB2: case 0xB3: case 0xB7: case 0xBB: case 0xBF: case 0xC2:
      case 0xC3: case 0xC7: case 0xCB: case 0xCF: case 0xD2: case 0xD3: case 0xD4: case 0xD7:
      case 0xDA: case 0xDB: case 0xDC: case 0xDF: case 0xE2: case 0xE3: case 0xE7: case 0xEB:
      case 0xEF: case 0xF2: case 0xF3: case 0xF4: case 0xF7: case 0xFA: case 0xFB: case 0xFC:
      case 0xFF:
        break;
      default: __builtin_unreachable();
    }
  }
#undef CHIPTAPE_ALU_GROUP
#undef CHIPTAPE_MODIFY
  return budget;
}

}  // namespace chiptape
