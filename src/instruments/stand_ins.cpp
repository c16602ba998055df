// Stand-in until the configuration loader lands: nothing is loaded.
#include "instruments/instrument_config.h"

void LoadInstrumentConfig(const char*, std::vector<std::string>*) {}
