// Speed of the console sound unit as a machine running the CPU in time would
// drive it: a tune's notes, a frame IRQ and a looping DMC sample at the fastest
// rate, moved on by one instruction's cycles at a time or one output frame at a
// time. Reported as CPU cycles per second (items) and, against the NTSC clock,
// how many times faster than the console.
//   BM_AdvancePerInstruction  Advance(3) and Advance(4) in turn
//   BM_AdvancePerFrame        Advance up to each output frame's start
#include <benchmark/benchmark.h>

#include <array>

#include "console/console_sound.h"

namespace {

using chiptape::ConsoleRegion;
using chiptape::ConsoleSound;

struct Tune {
  std::array<uint8_t, 0x10000> memory{};
  ConsoleSound sound = chiptape::StartConsoleSound(ConsoleRegion::kNtsc);

  Tune() {
    for (uint32_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 37);
    const auto read = [this](uint16_t address) { return memory[address]; };
    const uint16_t writes[][2] = {
        {0x4017, 0x00}, {0x4000, 0x84}, {0x4001, 0xA2}, {0x4002, 0x80}, {0x4003, 0x51},
        {0x4008, 0x23}, {0x400B, 0x30}, {0x400C, 0x02}, {0x400F, 0x28}, {0x4010, 0x4F},
        {0x4012, 0x10}, {0x4013, 0x40}, {0x4015, 0x1F},
    };
    for (const auto& w : writes) sound.Write(w[0], static_cast<uint8_t>(w[1]), read);
  }
};

void Report(benchmark::State& state, uint64_t cycles) {
  state.SetItemsProcessed(static_cast<int64_t>(cycles));
  state.counters["x_console"] = benchmark::Counter(
      static_cast<double>(cycles) / chiptape::kNtscConstants.cpu_hz, benchmark::Counter::kIsRate);
}

void BM_AdvancePerInstruction(benchmark::State& state) {
  Tune tune;
  const auto read = [&tune](uint16_t address) { return tune.memory[address]; };
  uint64_t cycles = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      tune.sound.Advance(3 + (i & 1), read);
      if (tune.sound.Irq()) benchmark::DoNotOptimize(tune.sound.ReadStatus());
    }
    cycles += 3500;
  }
  benchmark::DoNotOptimize(tune.sound.DmcNow());
  Report(state, cycles);
}
BENCHMARK(BM_AdvancePerInstruction);

void BM_AdvancePerFrame(benchmark::State& state) {
  Tune tune;
  const auto read = [&tune](uint16_t address) { return tune.memory[address]; };
  uint64_t frame = 0;
  for (auto _ : state) {
    ++frame;
    tune.sound.Advance(chiptape::FrameStartCycle(ConsoleRegion::kNtsc, frame) - tune.sound.now, read);
    tune.sound.MarkDmcLevel();
    if (tune.sound.Irq()) benchmark::DoNotOptimize(tune.sound.ReadStatus());
  }
  benchmark::DoNotOptimize(tune.sound.DmcNow());
  Report(state, tune.sound.now);
}
BENCHMARK(BM_AdvancePerFrame);

}  // namespace
