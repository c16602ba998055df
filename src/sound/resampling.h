// Nearest-sample and averaged reading of a wave slot.
#pragma once

#include <cstdint>

// 0: nearest sample; anything else: AverageSpan.
extern uint8_t SmoothResampling;

void SetSmoothResampling(uint8_t on);

// The overlap-weighted mean of the stored frames under [position, position + step).
int16_t AverageSpan(int32_t slot, float position, float step);
