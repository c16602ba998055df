// A readable account of what the instrument bank holds, for checking an
// instrument set before playing with it.
#pragma once

#include <string>
#include <vector>

// One line per slot (file, frames, the three points, freq_modifier, whether a
// voice can play it and why not), then one line per channel-map entry. Ends
// with a line break.
std::string FormatInstrumentReport();

// One line (no line break) for each map entry a voice plays (every entry but
// NoiseRandom) that names a slot no voice can play, saying why.
std::vector<std::string> FindSilentVoices();
