// The four sample voices: each output frame, a voice reads its wave slot at
// its position, scales by its volume and steps on at a rate set by its period.
#pragma once

#include <cstdint>

int16_t Pulse1Next();
int16_t Pulse2Next();
int16_t TriangleNext();
int16_t NoiseNext();

// Forgets the steps the voices keep between frames (they hold no other state;
// the voice records are SoundRegisters).
void ResetVoices();
