// The one reset of the whole core, for every caller that runs the machine
// more than once in a process: the renderer between songs, the tests, the
// fuzzers and the benchmarks.
#pragma once

#include "sound/sound_start.h"

// Puts every subsystem of the core back to its program-start values: the NSF
// image and bank map, RAM, the driver stub and the bus hook, the CPU record,
// the sound registers, voices, mixer, echo and ring, the resampling choice
// and the player's pass state. The instrument bank is cleared too unless
// bank is kKeep: a caller that loads a set afterwards (SoundStart) or reuses
// the one already loaded wants kKeep only when it must be fast, and then
// must not rely on slots it does not load itself being empty.
void ResetPlayback(WaveBankReset bank = WaveBankReset::kClear);
