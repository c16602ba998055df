// Weak stand-ins for the mixer's voice muting until the sound side lands in
// this tree; the real definitions take their place as soon as they link.
#include "sound/mixer.h"

__attribute__((weak)) void SetMutedVoices(uint8_t) {}
__attribute__((weak)) void ResetMixer() {}
