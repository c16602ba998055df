// The tune driver: points the CPU at the stub's JSR and steps it one
// instruction at a time until the routine returns to the stub.
#include "nsf/tune_driver.h"

#include "nsf/nsf_image.h"

namespace chiptape {

namespace {

constexpr uint16_t kInitEntry = 0x5000;
constexpr uint16_t kInitStop = 0x5005;
constexpr uint16_t kPlayEntry = 0x5006;
constexpr uint16_t kPlayStop = 0x5009;

// budget is 1 for init and 2 for play; either runs exactly one instruction.
// The registers live in a local for the run so they stay in machine
// registers: nothing the bus calls can reach them.
template <int32_t kBudget>
TuneRun RunToStop(M6502& registers, NsfBus bus, uint16_t entry, uint16_t stop, uint32_t step_limit) {
  M6502 cpu = registers;
  cpu.pc = entry;
  TuneRun result = TuneRun::kReturned;
  // Counting down leaves one register less to keep through the run.
  uint32_t left = step_limit;
  // One step: true when the run is over. The step past the limit ends the
  // run even when it reached the stop.
  auto step = [&]() __attribute__((always_inline)) {
    uint16_t before = cpu.pc;
    CpuExecute(cpu, bus, kBudget);
    if (left == 0) {
      result = TuneRun::kStepLimit;
      return true;
    }
    --left;
    return cpu.pc == stop && before != stop;
  };
  // Two copies of the step give the core's dispatch two jump sites, which
  // the branch predictor tells apart: a few percent faster than one.
  for (;;) {
    if (step()) break;
    if (step()) break;
  }
  registers = cpu;
  return result;
}

}  // namespace

void InstallDriverAddresses(NsfMemory& memory) {
  const uint8_t* h = memory.image.header;
  memory.stub[3] = h[kNsfInitAddress];
  memory.stub[4] = h[kNsfInitAddress + 1];
  memory.stub[7] = h[kNsfPlayAddress];
  memory.stub[8] = h[kNsfPlayAddress + 1];
  memory.interrupt_stub[1] = h[kNsfPlayAddress];
  memory.interrupt_stub[2] = h[kNsfPlayAddress + 1];
}

TuneRun StartSong(M6502& cpu, NsfBus bus, uint8_t song, uint32_t step_limit) {
  ClearRam(bus.memory);
  CpuReset(cpu, bus);
  // Many rips expect the voices enabled before init, as the format asks.
  bus.Write(0x4015, 0x0F);
  bus.memory.stub[1] = song;
  return RunToStop<1>(cpu, bus, kInitEntry, kInitStop, step_limit);
}

TuneRun CallPlay(M6502& cpu, NsfBus bus, uint32_t step_limit) {
  return RunToStop<2>(cpu, bus, kPlayEntry, kPlayStop, step_limit);
}

}  // namespace chiptape
