// Speed of the 6502 core as the tune driver uses it: one instruction per
// CpuExecute call, PC compared after each. The routine is a play routine in
// the style of a tune's: per-voice counters, pointer and table lookups, a
// subroutine, stack and shift work, and sound register stores.
//   BM_CallPlay               the driver itself (CallPlay), instructions/s
//   BM_StepLoopProductionBus  the same steps in a plain loop over NsfBus
//   BM_StepLoopFlatRam        the same steps over a flat 64 KB array: the
//                             core alone, without the address map
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "cpu/m6502.h"
#include "nsf/memory_bus.h"
#include "nsf/nsf_image.h"
#include "nsf/tune_driver.h"
#include "playback/machine.h"

using namespace chiptape;

namespace {

// Assembled at $8000 (init at $8000, play at $800D):
//   init:  lda #<table / sta $00 / sta $2F / lda #>table / sta $01 / sta $30 / rts
//   play:  lda #64 / sta $20
//   loop:  ldx #3
//   voice: inc $10,x / lda $10,x / and #$0F / tay / lda ($00),y / clc
//          adc notes,x / sta $0200,x / jsr period / dex / bpl voice
//          lda $21 / sec / sbc #3 / sta $21 / pha / pla / asl a / rol $22
//          lsr $23 / bit $22 / lda ($30,x) / sta $4000 / ldy $0201
//          sty $4002 / cmp #$40 / bcc skip / eor #$FF
//   skip:  dec $20 / bne loop / rts
//   period: lda $0200,x / lsr a / tay / lda table,y / sta $0204,x / rts
//   notes: 1, 2, 3, 4
//   table: 128 bytes at $805F
constexpr uint8_t kCode[] = {
    0xA9, 0x5F, 0x85, 0x00, 0x85, 0x2F, 0xA9, 0x80, 0x85, 0x01, 0x85, 0x30, 0x60, 0xA9, 0x40, 0x85,
    0x20, 0xA2, 0x03, 0xF6, 0x10, 0xB5, 0x10, 0x29, 0x0F, 0xA8, 0xB1, 0x00, 0x18, 0x7D, 0x5B, 0x80,
    0x9D, 0x00, 0x02, 0x20, 0x4F, 0x80, 0xCA, 0x10, 0xEA, 0xA5, 0x21, 0x38, 0xE9, 0x03, 0x85, 0x21,
    0x48, 0x68, 0x0A, 0x26, 0x22, 0x46, 0x23, 0x24, 0x22, 0xA1, 0x30, 0x8D, 0x00, 0x40, 0xAC, 0x01,
    0x02, 0x8C, 0x02, 0x40, 0xC9, 0x40, 0x90, 0x02, 0x49, 0xFF, 0xC6, 0x20, 0xD0, 0xC3, 0x60, 0xBD,
    0x00, 0x02, 0x4A, 0xA8, 0xB9, 0x5F, 0x80, 0x9D, 0x04, 0x02, 0x60, 0x01, 0x02, 0x03, 0x04,
};
constexpr uint16_t kInit = 0x8000;
constexpr uint16_t kPlay = 0x800D;
constexpr uint16_t kPlayEntry = 0x5006;
constexpr uint16_t kPlayStop = 0x5009;

std::vector<uint8_t> RoutineCode() {
  std::vector<uint8_t> code(kCode, kCode + sizeof kCode);
  for (int i = 0; i < 128; ++i) code.push_back(static_cast<uint8_t>(i * 37 + 11));
  return code;
}

// A fresh machine with the routine loaded and its init run.
std::unique_ptr<Machine> LoadTune() {
  auto m = std::make_unique<Machine>();
  std::vector<uint8_t> file(kNsfHeaderSize, 0);
  std::memcpy(file.data(), "NESM\x1A\x01\x01\x01", 8);
  file[kNsfLoadAddress + 1] = 0x80;
  file[kNsfInitAddress] = kInit & 0xFF;
  file[kNsfInitAddress + 1] = kInit >> 8;
  file[kNsfPlayAddress] = kPlay & 0xFF;
  file[kNsfPlayAddress + 1] = kPlay >> 8;
  std::vector<uint8_t> code = RoutineCode();
  file.insert(file.end(), code.begin(), code.end());
  LoadNsfBytes(m->memory, std::move(file));
  InstallDriverAddresses(m->memory);
  StartSong(m->cpu, m->Bus(), 0);
  return m;
}

// The driver's step loop in its plainest form (one copy of the step), with
// the step limit and the PC check after every instruction; counts steps.
template <class Bus>
uint64_t StepToStop(M6502& registers, Bus bus) {
  M6502 cpu = registers;
  cpu.pc = kPlayEntry;
  uint32_t left = kStepLimit;
  for (;; --left) {
    uint16_t before = cpu.pc;
    CpuExecute(cpu, bus, 2);
    if (left == 0) break;
    if (cpu.pc == kPlayStop && before != kPlayStop) break;
  }
  registers = cpu;
  return kStepLimit - left + 1;
}

// Everything readable and writable, with the stub and the routine in place;
// a FlatBus{} is a handle to the one memory.
struct FlatBus {
  static inline uint8_t memory[0x10000];
  static uint8_t Read(uint16_t address) { return memory[address]; }
  static void Write(uint16_t address, uint8_t value) { memory[address] = value; }
};

void BM_StepLoopProductionBus(benchmark::State& state) {
  const std::unique_ptr<Machine> m = LoadTune();
  M6502 cpu = m->cpu;
  uint64_t steps = 0;
  for (auto _ : state) steps += StepToStop(cpu, m->Bus());
  benchmark::DoNotOptimize(cpu);
  state.SetItemsProcessed(static_cast<int64_t>(steps));
}
BENCHMARK(BM_StepLoopProductionBus);

void BM_CallPlay(benchmark::State& state) {
  const std::unique_ptr<Machine> m = LoadTune();
  M6502 probe = m->cpu;
  const uint64_t steps_per_call = StepToStop(probe, m->Bus());
  uint64_t steps = 0;
  for (auto _ : state) {
    CallPlay(m->cpu, m->Bus());
    steps += steps_per_call;
  }
  state.SetItemsProcessed(static_cast<int64_t>(steps));
  state.counters["steps_per_call"] = static_cast<double>(steps_per_call);
}
BENCHMARK(BM_CallPlay);

void BM_StepLoopFlatRam(benchmark::State& state) {
  std::memset(FlatBus::memory, 0, sizeof FlatBus::memory);
  const uint8_t stub[10] = {0xA9, 0x00, 0x20,         kInit & 0xFF, kInit >> 8,
                            0x60, 0x20, kPlay & 0xFF, kPlay >> 8,   0x60};
  std::memcpy(FlatBus::memory + 0x5000, stub, sizeof stub);
  std::vector<uint8_t> code = RoutineCode();
  std::memcpy(FlatBus::memory + 0x8000, code.data(), code.size());
  M6502 cpu{};
  CpuReset(cpu, FlatBus{});
  cpu.pc = 0x5000;
  while (cpu.pc != 0x5005) CpuExecute(cpu, FlatBus{}, 1);
  uint64_t steps = 0;
  for (auto _ : state) steps += StepToStop(cpu, FlatBus{});
  benchmark::DoNotOptimize(cpu);
  state.SetItemsProcessed(static_cast<int64_t>(steps));
}
BENCHMARK(BM_StepLoopFlatRam);

}  // namespace
