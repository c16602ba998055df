// Runs the tune's init and play routines on the CPU through the driver stub.
#pragma once

#include <cstdint>

#include "cpu/m6502.h"

constexpr uint32_t kStepLimit = 0xFFFFF;

enum class TuneRun { kReturned, kStepLimit };

extern M6502 Cpu;

// Copies the header's init and play addresses into the driver stub.
void InstallDriverAddresses();
// Runs init for song (zero-based). kStepLimit when it did not return in time.
TuneRun StartSong(uint8_t song);
// Runs play once.
TuneRun CallPlay();

// Back to the program-start state: the CPU record all zero.
void ResetTuneDriver();
