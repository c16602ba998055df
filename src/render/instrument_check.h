// The --check report: what the instrument configuration loaded.
#pragma once

#include <string>
#include <vector>

// Describes the wave bank and the channel map as SoundStart left them, then
// the configuration's diagnostics.
std::string FormatCheckReport(const std::vector<std::string>& diagnostics);
