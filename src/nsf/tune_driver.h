// Runs the tune's init and play routines on the CPU through the driver stub.
#pragma once

#include <cstdint>

#include "cpu/m6502.h"
#include "nsf/memory_bus.h"

namespace chiptape {

// Steps a routine may take before it counts as stuck.
constexpr uint32_t kStepLimit = 0xFFFFF;

enum class TuneRun { kReturned, kStepLimit };

// Copies the image's init and play addresses into the driver stub.
void InstallDriverAddresses(NsfMemory& memory);
// Runs init for song (zero-based): clears RAM, resets the CPU, enables all
// four voices through $4015, then steps until init returns to the stub.
// kStepLimit when it did not return within step_limit steps. During a run
// the driver steps a copy of cpu held in registers, so cpu shows a run's
// effect once the run has ended.
TuneRun StartSong(M6502& cpu, NsfBus bus, uint8_t song, uint32_t step_limit = kStepLimit);
// Runs play once; registers are as the previous run left them.
TuneRun CallPlay(M6502& cpu, NsfBus bus, uint32_t step_limit = kStepLimit);

}  // namespace chiptape
