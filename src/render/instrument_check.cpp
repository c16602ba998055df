// The --check report: the instrument bank's own account of its slots and
// channel map, followed by every problem the configuration met.
#include "render/instrument_check.h"

#include "instruments/instrument_report.h"

std::string FormatCheckReport(const std::vector<std::string>& diagnostics) {
  std::string out = FormatInstrumentReport();
  if (diagnostics.empty()) {
    out += "no problems found\n";
  } else {
    out += std::to_string(diagnostics.size()) + (diagnostics.size() == 1 ? " problem:\n" : " problems:\n");
    for (const std::string& d : diagnostics) out += "  " + d + "\n";
  }
  return out;
}
