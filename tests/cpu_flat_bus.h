// A flat 64 KB memory under the 6502 core for the CPU tests, recording every
// access so tests can check which accesses an instruction makes. The core
// takes its bus by value; FlatBus{} is a handle to the one static memory.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <vector>

#include "cpu/m6502.h"

using chiptape::M6502;

struct BusAccess {
  uint16_t address;
  uint8_t value;
  bool write;
  bool operator==(const BusAccess&) const = default;
};

struct FlatBus {
  static inline std::array<uint8_t, 0x10000> memory{};
  static inline std::vector<BusAccess> accesses;

  static uint8_t Read(uint16_t address) {
    accesses.push_back({address, memory[address], false});
    return memory[address];
  }
  static void Write(uint16_t address, uint8_t value) {
    accesses.push_back({address, value, true});
    memory[address] = value;
  }
  static void Clear() {
    memory.fill(0);
    accesses.clear();
  }
};

// Registers as tests set and compare them (PC apart).
struct Regs {
  uint8_t a = 0;
  uint8_t x = 0;
  uint8_t y = 0;
  uint8_t p = 0x20;
  uint8_t s = 0xFD;
  bool operator==(const Regs&) const = default;
};

inline M6502 MakeCpu(const Regs& r, uint16_t pc) { return M6502{r.a, r.p, r.x, r.y, r.s, pc}; }
inline Regs RegsOf(const M6502& c) { return Regs{c.a, c.x, c.y, c.p, c.s}; }

inline std::ostream& operator<<(std::ostream& out, const Regs& r) {
  char text[64];
  std::snprintf(text, sizeof text, "A=%02X X=%02X Y=%02X P=%02X S=%02X", r.a, r.x, r.y, r.p, r.s);
  return out << text;
}
