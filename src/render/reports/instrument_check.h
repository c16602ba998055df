// The --check report: what the instrument configuration loaded, and whether
// the set is clean.
#pragma once

#include <string>
#include <vector>

struct CheckReport {
  std::string text;
  bool clean;  // no diagnostic, and every voice's map entry names a playable slot
};

// Describes the wave bank and the channel map as SoundStart left them, then
// the configuration's diagnostics and the voices that would stay silent.
CheckReport MakeCheckReport(const std::vector<std::string>& diagnostics);
