// The tune driver: points the CPU at the stub's JSR and steps it one
// instruction at a time until the routine returns to the stub.
#include "nsf/tune_driver.h"

#include "nsf/memory_bus.h"
#include "nsf/nsf_image.h"

M6502 Cpu;

namespace {

constexpr uint16_t kInitEntry = 0x5000;
constexpr uint16_t kInitStop = 0x5005;
constexpr uint16_t kPlayEntry = 0x5006;
constexpr uint16_t kPlayStop = 0x5009;

// budget is 1 for init and 2 for play; either runs exactly one instruction.
// The registers live in a local for the run so they stay in machine
// registers: nothing the bus calls can reach them.
template <int32_t kBudget>
TuneRun RunToStop(uint16_t entry, uint16_t stop, uint32_t step_limit) {
  M6502 cpu = Cpu;
  cpu.pc = entry;
  TuneRun result = TuneRun::kReturned;
  // Counting down leaves one register less to keep through the run.
  uint32_t left = step_limit;
  // One step: true when the run is over. The step past the limit ends the
  // run even when it reached the stop.
  auto step = [&]() __attribute__((always_inline)) {
    uint16_t before = cpu.pc;
    CpuExecute<NsfBus>(cpu, kBudget);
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
  Cpu = cpu;
  return result;
}

}  // namespace

void InstallDriverAddresses() {
  const uint8_t* h = NsfImage.header;
  DriverStub[3] = h[kNsfInitAddress];
  DriverStub[4] = h[kNsfInitAddress + 1];
  DriverStub[7] = h[kNsfPlayAddress];
  DriverStub[8] = h[kNsfPlayAddress + 1];
}

TuneRun StartSongWithin(uint8_t song, uint32_t step_limit) {
  ClearRam();
  CpuReset<NsfBus>(Cpu);
  // Many rips expect the voices enabled before init, as the format asks.
  BusWrite(0x4015, 0x0F);
  DriverStub[1] = song;
  return RunToStop<1>(kInitEntry, kInitStop, step_limit);
}

TuneRun CallPlayWithin(uint32_t step_limit) {
  return RunToStop<2>(kPlayEntry, kPlayStop, step_limit);
}

TuneRun StartSong(uint8_t song) { return StartSongWithin(song, kStepLimit); }

TuneRun CallPlay() { return CallPlayWithin(kStepLimit); }

void ResetTuneDriver() { Cpu = M6502{}; }
