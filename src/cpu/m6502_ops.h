// Addressing modes, stack and flag logic of the 6502 core, shared by every
// opcode of the dispatch switch. All of it inlines into CpuExecute; each
// helper makes exactly the bus accesses its instruction is allowed.
// Everything is forced inline: the dispatch switch is too big for the
// compiler's own judgement.
#pragma once

#include <cstdint>

#include "cpu/m6502_cycles.h"
#include "cpu/m6502_registers.h"
#include "cpu/m6502_tables.h"

namespace chiptape {

template <class Bus>
struct M6502Ops {
  M6502& c;
  Bus bus;

  // Operand fetches, advancing PC (wrapping at 16 bits).
  // A bus may offer Fetch, the same map as Read but tuned for code, which
  // mostly lies elsewhere than data.
  [[gnu::always_inline]] uint8_t Fetch() {
    if constexpr (requires { bus.Fetch(uint16_t{}); }) {
      return bus.Fetch(c.pc++);
    } else {
      return bus.Read(c.pc++);
    }
  }
  [[gnu::always_inline]] uint16_t Fetch16() {
    uint8_t lo = Fetch();
    return static_cast<uint16_t>(lo | (Fetch() << 8));
  }

  // Effective addresses.
  [[gnu::always_inline]] uint16_t Zp() { return Fetch(); }
  [[gnu::always_inline]] uint16_t ZpX() { return static_cast<uint8_t>(Fetch() + c.x); }
  [[gnu::always_inline]] uint16_t ZpY() { return static_cast<uint8_t>(Fetch() + c.y); }
  [[gnu::always_inline]] uint16_t Abs() { return Fetch16(); }
  [[gnu::always_inline]] uint16_t AbsX() { return static_cast<uint16_t>(Fetch16() + c.x); }
  [[gnu::always_inline]] uint16_t AbsY() { return static_cast<uint16_t>(Fetch16() + c.y); }
  // The page-zero pointer's high byte wraps within page zero.
  [[gnu::always_inline]] uint16_t ZeroPointer(uint8_t z) {
    uint8_t lo = bus.Read(z);
    return static_cast<uint16_t>(lo | (bus.Read(static_cast<uint8_t>(z + 1)) << 8));
  }
  [[gnu::always_inline]] uint16_t IndX() {
    return ZeroPointer(static_cast<uint8_t>(Fetch() + c.x));
  }
  [[gnu::always_inline]] uint16_t IndY() {
    return static_cast<uint16_t>(ZeroPointer(Fetch()) + c.y);
  }
  // The indexed addresses of reads, which take a cycle more on a bus that
  // counts them when the index carries into the next page.
  [[gnu::always_inline]] uint16_t Indexed(uint16_t base, uint8_t index) {
    if constexpr (ChargesCycles<Bus>) bus.Charge(m6502_timing::CrossesPage(base, index) ? 1 : 0);
    return static_cast<uint16_t>(base + index);
  }
  [[gnu::always_inline]] uint16_t AbsXRead() { return Indexed(Fetch16(), c.x); }
  [[gnu::always_inline]] uint16_t AbsYRead() { return Indexed(Fetch16(), c.y); }
  [[gnu::always_inline]] uint16_t IndYRead() { return Indexed(ZeroPointer(Fetch()), c.y); }

  [[gnu::always_inline]] uint8_t Read(uint16_t address) { return bus.Read(address); }
  [[gnu::always_inline]] void Write(uint16_t address, uint8_t value) { bus.Write(address, value); }

  [[gnu::always_inline]] void Push(uint8_t value) {
    bus.Write(static_cast<uint16_t>(0x100 | c.s--), value);
  }
  [[gnu::always_inline]] uint8_t Pull() { return bus.Read(static_cast<uint16_t>(0x100 | ++c.s)); }

  [[gnu::always_inline]] void SetZn(uint8_t value) {
    c.p = static_cast<uint8_t>((c.p & ~(kFlagN | kFlagZ)) | ZeroNegativeTable[value]);
  }
  [[gnu::always_inline]] void SetC(bool on) {
    c.p = static_cast<uint8_t>((c.p & ~kFlagC) | (on ? kFlagC : 0));
  }
  [[gnu::always_inline]] uint8_t Carry() const { return c.p & kFlagC; }

  [[gnu::always_inline]] void Load(uint8_t& reg, uint8_t value) {
    reg = value;
    SetZn(value);
  }

  // An untaken branch steps over its offset without reading it.
  [[gnu::always_inline]] void Branch(bool taken) {
    if (taken) {
      int8_t offset = static_cast<int8_t>(Fetch());
      const uint16_t next = c.pc;
      c.pc = static_cast<uint16_t>(c.pc + offset);
      if constexpr (ChargesCycles<Bus>) bus.Charge(((next ^ c.pc) & 0xFF00) != 0 ? 2 : 1);
    } else {
      ++c.pc;
    }
  }

  [[gnu::always_inline]] void Compare(uint8_t reg, uint8_t value) {
    SetC(reg >= value);
    SetZn(static_cast<uint8_t>(reg - value));
  }

  [[gnu::always_inline]] void Bit(uint8_t value) {
    c.p = static_cast<uint8_t>((c.p & ~(kFlagN | kFlagV | kFlagZ)) | (value & (kFlagN | kFlagV)) |
                               ((c.a & value) == 0 ? kFlagZ : 0));
  }

  // Decimal mode changes only A and C; N, V and Z keep their values.
  [[gnu::always_inline]] void Adc(uint8_t m) {
    if (c.p & kFlagD) {
      int lo = (c.a & 0x0F) + (m & 0x0F) + Carry();
      if (lo > 9) lo += 6;
      int hi = (c.a >> 4) + (m >> 4) + (lo > 0x0F ? 1 : 0);
      if (hi > 9) hi += 6;
      c.a = static_cast<uint8_t>((hi << 4) | (lo & 0x0F));
      SetC(hi > 0x0F);
      return;
    }
    unsigned t = c.a + m + Carry();
    uint8_t r = static_cast<uint8_t>(t);
    uint8_t p = c.p & ~(kFlagN | kFlagV | kFlagZ | kFlagC);
    if (~(c.a ^ m) & (c.a ^ r) & 0x80) p |= kFlagV;
    if (t > 0xFF) p |= kFlagC;
    c.p = static_cast<uint8_t>(p | ZeroNegativeTable[r]);
    c.a = r;
  }

  // Decimal SBC works on wrapping 8-bit digits, as the borrow tests of bit 4 need.
  [[gnu::always_inline]] void Sbc(uint8_t m) {
    uint8_t borrow = static_cast<uint8_t>(1 - Carry());
    if (c.p & kFlagD) {
      uint8_t lo = static_cast<uint8_t>((c.a & 0x0F) - (m & 0x0F) - borrow);
      if (lo & 0x10) lo = static_cast<uint8_t>(lo - 6);
      uint8_t hi = static_cast<uint8_t>((c.a >> 4) - (m >> 4) - ((lo >> 4) & 1));
      if (hi & 0x10) hi = static_cast<uint8_t>(hi - 6);
      c.a = static_cast<uint8_t>((hi << 4) | (lo & 0x0F));
      SetC(hi <= 0x0F);
      return;
    }
    int t = c.a - m - borrow;
    uint8_t r = static_cast<uint8_t>(t);
    uint8_t p = c.p & ~(kFlagN | kFlagV | kFlagZ | kFlagC);
    if ((c.a ^ m) & (c.a ^ r) & 0x80) p |= kFlagV;
    if (t >= 0) p |= kFlagC;
    c.p = static_cast<uint8_t>(p | ZeroNegativeTable[r]);
    c.a = r;
  }

  // Shifts and rotates: the result, with C and N/Z set.
  [[gnu::always_inline]] uint8_t Asl(uint8_t v) {
    SetC(v & 0x80);
    uint8_t r = static_cast<uint8_t>(v << 1);
    SetZn(r);
    return r;
  }
  [[gnu::always_inline]] uint8_t Lsr(uint8_t v) {
    SetC(v & 0x01);
    uint8_t r = static_cast<uint8_t>(v >> 1);
    SetZn(r);
    return r;
  }
  [[gnu::always_inline]] uint8_t Rol(uint8_t v) {
    uint8_t r = static_cast<uint8_t>((v << 1) | Carry());
    SetC(v & 0x80);
    SetZn(r);
    return r;
  }
  [[gnu::always_inline]] uint8_t Ror(uint8_t v) {
    uint8_t r = static_cast<uint8_t>((v >> 1) | (Carry() << 7));
    SetC(v & 0x01);
    SetZn(r);
    return r;
  }
  [[gnu::always_inline]] uint8_t Inc(uint8_t v) {
    uint8_t r = static_cast<uint8_t>(v + 1);
    SetZn(r);
    return r;
  }
  [[gnu::always_inline]] uint8_t Dec(uint8_t v) {
    uint8_t r = static_cast<uint8_t>(v - 1);
    SetZn(r);
    return r;
  }

  // The accumulator forms of the read-only ALU group.
  [[gnu::always_inline]] void Lda(uint8_t v) { Load(c.a, v); }
  [[gnu::always_inline]] void Ora(uint8_t v) { Load(c.a, static_cast<uint8_t>(c.a | v)); }
  [[gnu::always_inline]] void And(uint8_t v) { Load(c.a, static_cast<uint8_t>(c.a & v)); }
  [[gnu::always_inline]] void Eor(uint8_t v) { Load(c.a, static_cast<uint8_t>(c.a ^ v)); }
  [[gnu::always_inline]] void Cmp(uint8_t v) { Compare(c.a, v); }
};

}  // namespace chiptape
