// The instrument bank report.
#include "instruments/instrument_report.h"

#include <cstdio>

#include "instruments/wave_bank.h"

// Turns the instrument bank's shared slots and channel map into text, changing neither. The full
// report walks the slots and then the map, while the list of silent voices walks the map alone;
// both judge a slot by the same fault rules.
std::string FormatInstrumentReport() {
  std::string report;
  char line[256];
  for (int slot = 0; slot < kWaveSlots; ++slot) {
    const WaveSlot& s = WaveBank[slot];
    const std::string& name = WaveSlotFileName[slot];
    // The name is appended directly because a long path could be cut short by the 256-byte line
    // buffer.
    report += "slot " + std::to_string(slot) + ": " + (name.empty() ? "(no file)" : name) + "\n";
    const SlotFault fault = FindSlotFault(slot);
    std::snprintf(line, sizeof line,
                  "  frames %u, sample_start %u, loop_start %u, loop_end %u, freq_modifier %g, %s%s\n",
                  s.frames, s.sample_start, s.loop_start, s.loop_end,
                  static_cast<double>(s.freq_modifier), fault == SlotFault::kNone ? "" : "silent: ",
                  SlotFaultText(fault));
    report += line;
  }
  report += "channel map:\n";
  for (int entry = 0; entry < kChannelMapEntries; ++entry) {
    const int32_t slot = ChannelMap[entry];
    // NoiseRandom is tested first, so it is never marked silent, whatever slot it names.
    std::snprintf(line, sizeof line, "  %-12s slot %d%s\n", kChannelMapEntryNames[entry],
                  static_cast<int>(slot),
                  entry == NoiseRandom ? " (played by no voice)"
                  : IsSlotPlayable(slot) ? ""
                                         : " (silent)");
    report += line;
  }
  return report;
}

std::vector<std::string> FindSilentVoices() {
  std::vector<std::string> lines;
  for (int entry = 0; entry < kChannelMapEntries; ++entry) {
    if (entry == NoiseRandom) continue;
    const int32_t slot = ChannelMap[entry];
    const SlotFault fault = FindSlotFault(slot);
    // Faults are reported per entry, not per slot: two entries naming one silent slot give two
    // lines.
    if (fault == SlotFault::kNone) continue;
    lines.push_back(std::string(kChannelMapEntryNames[entry]) + " plays slot " + std::to_string(slot) +
                    ", which is silent: " + SlotFaultText(fault));
  }
  return lines;
}
