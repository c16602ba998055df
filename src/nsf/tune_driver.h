// Runs the tune's init and play routines on the CPU through the driver stub.
#pragma once

#include <cstdint>

#include "cpu/m6502.h"

// Steps a routine may take before it counts as stuck.
constexpr uint32_t kStepLimit = 0xFFFFF;

enum class TuneRun { kReturned, kStepLimit };

// The CPU's registers. During a run the driver steps a copy held in
// registers, so Cpu shows a run's effect once the run has ended.
extern M6502 Cpu;

// Copies the header's init and play addresses into the driver stub.
void InstallDriverAddresses();
// Runs init for song (zero-based): clears RAM, resets the CPU, enables all
// four voices through $4015, then steps until init returns to the stub.
// kStepLimit when it did not return within kStepLimit steps.
TuneRun StartSong(uint8_t song);
// Runs play once; registers are as the previous run left them.
TuneRun CallPlay();

// StartSong and CallPlay under a smaller limit, for the fuzzer and tests
// that need not wait out a million steps.
TuneRun StartSongWithin(uint8_t song, uint32_t step_limit);
TuneRun CallPlayWithin(uint32_t step_limit);

// Back to the program-start state: the CPU record all zero.
void ResetTuneDriver();
