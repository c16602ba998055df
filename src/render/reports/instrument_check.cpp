// The --check report: the instrument bank's own account of its slots and
// channel map, followed by every problem the configuration met and every
// voice left silent.
#include "render/reports/instrument_check.h"

#include "sound/instrument_report.h"

namespace chiptape {

CheckReport MakeCheckReport(const InstrumentSet& set, const std::vector<std::string>& diagnostics) {
  std::vector<std::string> problems = diagnostics;
  for (std::string& line : FindSilentVoices(set)) problems.push_back(std::move(line));
  CheckReport report{FormatInstrumentReport(set), problems.empty()};
  if (problems.empty()) {
    report.text += "no problems found\n";
  } else {
    report.text += std::to_string(problems.size()) + (problems.size() == 1 ? " problem:\n" : " problems:\n");
    for (const std::string& line : problems) report.text += "  " + line + "\n";
  }
  return report;
}

}  // namespace chiptape
