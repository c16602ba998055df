// The 6502 in time: how many cycles each instruction takes as the console
// counts them (the documented count for its opcode and addressing mode, one
// more for a read whose indexed address crosses a page, one more for a taken
// branch and another when it lands on another page), and the interrupt
// entries. The core's execution loop (m6502.h) runs unchanged beneath it.
#pragma once

#include <array>
#include <cstdint>

#include "cpu/m6502.h"
#include "cpu/m6502_cycles.h"

namespace chiptape {

// The cycles the instruction at cpu.pc takes, worked out before it runs from
// its operand bytes (and, for (zp),Y, its pointer in page zero), which are
// read as the instruction itself reads them.
template <class Bus>
inline uint32_t NextInstructionCycles(const M6502& cpu, Bus bus) {
  using namespace m6502_timing;
  const uint8_t opcode = bus.Read(cpu.pc);
  uint32_t cycles = kDocumentedCycles[opcode];
  auto operand = [&](uint16_t k) { return bus.Read(static_cast<uint16_t>(cpu.pc + k)); };
  switch (kExtras[opcode]) {
    case Extra::kNone: break;
    case Extra::kIndexedX:
      cycles += CrossesPage(static_cast<uint16_t>(operand(1) | operand(2) << 8), cpu.x);
      break;
    case Extra::kIndexedY:
      cycles += CrossesPage(static_cast<uint16_t>(operand(1) | operand(2) << 8), cpu.y);
      break;
    case Extra::kIndirectY: {
      const uint8_t z = operand(1);
      const uint8_t lo = bus.Read(z);
      cycles += CrossesPage(static_cast<uint16_t>(lo | bus.Read(static_cast<uint8_t>(z + 1)) << 8), cpu.y);
      break;
    }
    case Extra::kBranch:
      if (BranchTaken(opcode, cpu.p)) {
        const uint16_t next = static_cast<uint16_t>(cpu.pc + 2);
        const uint16_t target = static_cast<uint16_t>(next + static_cast<int8_t>(operand(1)));
        cycles += 1 + ((next & 0xFF00) != (target & 0xFF00));
      }
      break;
  }
  return cycles;
}

// A bus that counts the cycles the core charges to it, around one that does not.
template <class Bus>
struct CycleCountingBus {
  Bus bus;
  uint32_t* cycles;
  [[gnu::always_inline]] uint8_t Read(uint16_t address) { return bus.Read(address); }
  [[gnu::always_inline]] void Write(uint16_t address, uint8_t value) { bus.Write(address, value); }
  [[gnu::always_inline]] void Charge(uint32_t n) { *cycles += n; }
};

// Runs one instruction; returns the cycles it took (the core's own count,
// which NextInstructionCycles gives ahead).
template <class Bus>
inline uint32_t CpuStepTimed(M6502& cpu, Bus bus) {
  uint32_t cycles = 0;
  CpuExecute(cpu, CycleCountingBus<Bus>{bus, &cycles}, 1);
  return cycles;
}

// An interrupt's entry, as BRK makes it but with B clear in the pushed P:
// PC and P pushed, I set, PC from the vector at vector (IRQ $FFFE, NMI
// $FFFA). Takes kInterruptCycles.
template <class Bus>
inline void CpuInterrupt(M6502& cpu, Bus bus, uint16_t vector) {
  bus.Write(static_cast<uint16_t>(0x100 | cpu.s--), static_cast<uint8_t>(cpu.pc >> 8));
  bus.Write(static_cast<uint16_t>(0x100 | cpu.s--), static_cast<uint8_t>(cpu.pc));
  bus.Write(static_cast<uint16_t>(0x100 | cpu.s--), static_cast<uint8_t>((cpu.p & ~kFlagB) | kFlagBit5));
  cpu.p = static_cast<uint8_t>(cpu.p | kFlagI);
  const uint8_t lo = bus.Read(vector);
  cpu.pc = static_cast<uint16_t>(lo | (bus.Read(static_cast<uint16_t>(vector + 1)) << 8));
}

}  // namespace chiptape
