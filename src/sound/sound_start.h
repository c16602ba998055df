// The sound side at the start of a song: a fresh sound state that plays an
// instrument set, each voice waiting at the sample start of its slot.
#pragma once

#include "instruments/instrument_set.h"
#include "sound/sound_state.h"

namespace chiptape {

// A sound state for set as a song starts: the registers zero, both pulses on
// slot 0 (the map's Square entries take over only when a tune changes the
// duty), every voice at the sample start of the slot it plays, the echo
// silent, nothing muted, the nearest-sample reading, the widest vector path.
SoundState StartedSound(const InstrumentSet& set);

}  // namespace chiptape
