// A readable account of what the instrument bank holds, for checking an
// instrument set before playing with it.
#pragma once

#include <string>

// One line per slot (file, frames, the three points, freq_modifier, whether a
// voice can play it), then one line per channel-map entry. Ends with a line
// break.
std::string FormatInstrumentReport();
