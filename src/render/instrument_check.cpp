// The --check report: the instrument bank's own account of its slots and
// channel map, followed by every problem the configuration met.
#include "render/instrument_check.h"

#if __has_include("instruments/instrument_report.h")
#include "instruments/instrument_report.h"
#else
// Until the bank's report is in the tree: the same facts without file names.
#include <cstdio>

#include "instruments/wave_bank.h"

static std::string FormatInstrumentReport() {
  std::string out;
  char line[160];
  for (int slot = 0; slot < kWaveSlots; ++slot) {
    const WaveSlot& w = WaveBank[slot];
    std::snprintf(line, sizeof line,
                  "slot %d:\n  frames %u, sample_start %u, loop_start %u, loop_end %u, freq_modifier %g, %s\n",
                  slot, w.frames, w.sample_start, w.loop_start, w.loop_end,
                  static_cast<double>(w.freq_modifier), IsSlotPlayable(slot) ? "playable" : "silent");
    out += line;
  }
  out += "channel map:\n";
  for (int e = 0; e < kChannelMapEntries; ++e) {
    std::snprintf(line, sizeof line, "  entry %d     slot %d\n", e, ChannelMap[e]);
    out += line;
  }
  return out;
}
#endif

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
