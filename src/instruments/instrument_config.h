// The instrument configuration file: wave blocks that load WAV files into
// slots with their points, and the mapping block that sets ChannelMap.
#pragma once

#include <string>
#include <vector>

// Loads the configuration at path into WaveBank and ChannelMap. Every problem
// met on the way is appended to diagnostics as one line (no program name).
void LoadInstrumentConfig(const char* path, std::vector<std::string>* diagnostics);
