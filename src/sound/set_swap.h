// Changing the instrument set a running sound plays, between two of its
// frames (the player does it at a block's boundary when a set has been
// loaded again): the set pointer swapped, and what the voices keep of the
// old set made to fit the new one.
#pragma once

#include "instruments/instrument_set.h"
#include "sound/sound_state.h"

namespace chiptape {

// Makes sound play set from its next frame on, the registers, the echo and
// the choices as they are: every memo is worked out again; a pulse voice on
// the slot the old map gave its duty takes the slot the new map gives it,
// from that slot's sample start; any voice whose position lies outside the
// slot it now reads (or on a slot that cannot play) goes to its sample start;
// the DPCM voice plays on, from where it is, the new set's recording for the
// last sample start, or the DMC's level when the new set has none for it.
// set must outlive every use of sound with it.
void SwapSet(SoundState& sound, const InstrumentSet& set);

}  // namespace chiptape
