// The --check report: what the instrument configuration loaded, and whether
// the set is clean.
#pragma once

#include <string>
#include <vector>

#include "instruments/instrument_set.h"

namespace chiptape {

struct CheckReport {
  std::string text;
  bool clean;  // no diagnostic, and every voice's map entry names a playable slot
};

// Describes the slots and the channel map of set as it was loaded, then the
// configuration's diagnostics and the voices that would stay silent.
CheckReport MakeCheckReport(const InstrumentSet& set, const std::vector<std::string>& diagnostics);

}  // namespace chiptape
