// A readable account of what an instrument set holds and which voices it
// leaves silent, for checking a set before playing with it.
#pragma once

#include <string>
#include <vector>

#include "instruments/instrument_set.h"

namespace chiptape {

// One line per slot the set addresses (file, frames, the three points,
// freq_modifier, whether a voice can play it and why not), two per dpcm
// block (its key and file; its frames, rate, volume and whether it can be
// played), then one line per console map entry and per expansion entry
// given, then ExpansionFallbacks. Ends with a line break.
std::string FormatInstrumentReport(const InstrumentSet& set);

// For each run of neighbouring expansion entries the set does not give, one
// line (no line break) saying what they play instead: their fallback's slot
// (for the VRC7's patches, a pulse in place of the FM instrument) or the
// tune's own wave.
std::vector<std::string> ExpansionFallbacks(const InstrumentSet& set);

// One line (no line break) for each dpcm block whose recording cannot be
// played and each map entry a voice plays that names a slot no voice can
// play, saying why.
std::vector<std::string> FindSilentVoices(const InstrumentSet& set);

}  // namespace chiptape
