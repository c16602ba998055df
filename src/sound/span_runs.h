// Averaged reads for a whole run of a voice's positions at one step.
#pragma once

#include <cstdint>

#include "instruments/wave_bank.h"
#include "sound/slot_reading.h"

// values[i] = AverageSpanIn(slot, at[i], divisor) for every i below count.
// The slot is one IsSlotPlayable accepts, the step positive, and each
// position one IsFollowable accepts with it.
void AverageSpans(const WaveSlot& slot, const SpanDivisor& divisor, const float* at,
                  int32_t* values, uint32_t count);
