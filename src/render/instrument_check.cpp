// Reads the wave bank and channel map back out for the --check report.
#include "render/instrument_check.h"

#include <cstdio>

#include "instruments/wave_bank.h"

namespace {

constexpr const char* kMapNames[kChannelMapEntries] = {
    "square0", "square1", "square2", "square3", "triangle", "noise", "noise_random",
};

}  // namespace

std::string FormatCheckReport(const std::vector<std::string>& diagnostics) {
  std::string out;
  char line[160];
  for (int slot = 0; slot < kWaveSlots; ++slot) {
    const WaveSlot& w = WaveBank[slot];
    std::snprintf(line, sizeof line,
                  "slot %d: %u frames, sample_start %u, loop_start %u, loop_end %u, "
                  "freq_modifier %g, %s\n",
                  slot, w.frames, w.sample_start, w.loop_start, w.loop_end,
                  static_cast<double>(w.freq_modifier), IsSlotPlayable(slot) ? "playable" : "silent");
    out += line;
  }
  out += "channel map:";
  for (int e = 0; e < kChannelMapEntries; ++e) {
    std::snprintf(line, sizeof line, " %s=%d", kMapNames[e], ChannelMap[e]);
    out += line;
  }
  out += "\n";
  if (diagnostics.empty()) out += "no problems found\n";
  for (const std::string& d : diagnostics) out += "warning: " + d + "\n";
  return out;
}
