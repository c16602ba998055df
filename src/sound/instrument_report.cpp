// The instrument set report; which entries are played comes from the voice
// table.
#include "sound/instrument_report.h"

#include <cstdio>

#include "sound/voice_table.h"

namespace chiptape {

// Turns an instrument set into readable text and picks out what in it will not sound. The report
// goes through the slots, then the DPCM recordings, then the channel map, and ends with the lines
// ExpansionFallbacks builds for expansion entries the set does not give. FindSilentVoices stands
// apart from the report and lists just the faults that affect something played. Slot faults come
// from FindSlotFault in both places, and the set is only read, so the calls can come in any order.
std::string FormatInstrumentReport(const InstrumentSet& set) {
  std::string report;
  char line[256];
  for (int slot = 0; slot < set.slot_count; ++slot) {
    const WaveSlot& s = set.slots[slot];
    const std::string& name = set.file_names[slot];
    report += "slot " + std::to_string(slot) + ": " + (name.empty() ? "(no file)" : name) + "\n";
    const SlotFault fault = FindSlotFault(set, slot);
    // File names are appended as strings above, so a long one is not cut at the size of line; just
    // the numbers and the fault text go through the buffer.
    std::snprintf(line, sizeof line,
                  "  frames %u, sample_start %u, loop_start %u, loop_end %u, freq_modifier %g, %s%s\n",
                  s.frames, s.sample_start, s.loop_start, s.loop_end,
                  static_cast<double>(s.freq_modifier), fault == SlotFault::kNone ? "" : "silent: ",
                  SlotFaultText(fault));
    report += line;
  }
  for (const DpcmRecording& r : set.dpcm) {
    report += "dpcm " + DescribeDpcmKey(r.key) + " (line " + std::to_string(r.line) + "): " + r.file_name + "\n";
    std::snprintf(line, sizeof line, "  frames %zu at %u Hz, rate %s, volume %g%s%s\n", r.frames.size(), r.sample_rate,
                  r.rate ? std::to_string(*r.rate).c_str() : "any", static_cast<double>(r.volume),
                  r.fault == RecordingFault::kNone ? "" : ", silent: ", r.fault == RecordingFault::kNone ? "" : RecordingFaultText(r.fault));
    report += line;
  }
    report += "channel map:\n";
  for (int e = 0; e < kChannelMapEntries; ++e) {
    const ChannelMapEntry entry = static_cast<ChannelMapEntry>(e);
    // Console entries are listed even when not given; an expansion entry not given is left to the
    // fallback lines at the end.
    if (!IsConsoleEntry(entry) && !set.map.given[e]) continue;
    const int32_t slot = set.map[entry];
    std::snprintf(line, sizeof line, "  %-12s slot %d%s\n", EntryName(entry), static_cast<int>(slot),
                  !EntryPlayed(entry)            ? " (played by no voice)"
                  : IsSlotPlayable(set, slot) ? ""
                                                 : " (silent)");
    report += line;
  }
  for (const std::string& line : ExpansionFallbacks(set)) report += "  " + line + "\n";
  return report;
}

std::vector<std::string> ExpansionFallbacks(const InstrumentSet& set) {
  std::vector<std::string> lines;
  // Runs of neighbouring entries not given that share a fallback, one line each.
  for (int e = kConsoleMapEntries; e < kChannelMapEntries;) {
    if (set.map.given[e]) {
      ++e;
      continue;
    }
    const ChannelMapEntry fallback = kMapEntryRows[e].fallback;
    int last = e;
    // A given entry or a different fallback ends the run. If n to n+2 share a fallback and n+3 has
    // another, last stops at n+2, one line names the first and last, and the next run starts at
    // n+3.
    while (last + 1 < kChannelMapEntries && !set.map.given[last + 1] && kMapEntryRows[last + 1].fallback == fallback)
      ++last;
    std::string names = kMapEntryRows[e].name;
    if (last > e) names += std::string("-") + kMapEntryRows[last].name;
    // An entry that is its own fallback has no other slot to borrow.
    const bool own = EntryIndex(fallback) == e;
    // This relies on the enum's order: every entry from kVrc7Patch0 to the end counts as FM.
    const bool fm = e >= EntryIndex(ChannelMapEntry::kVrc7Patch0);
    lines.push_back(names + " not given: " +
                    (own ? std::string("the tune's own wave")
                         : std::string(EntryName(fallback)) + "'s slot " + std::to_string(set.map[fallback]) +
                               (fm ? ", a pulse in place of the FM instrument" : "")));
    e = last + 1;
  }
  return lines;
}

// Recordings come first, then map entries in order; two entries on one faulty slot give two lines,
// and an empty result means no fault was found.
std::vector<std::string> FindSilentVoices(const InstrumentSet& set) {
  std::vector<std::string> lines;
  for (const DpcmRecording& r : set.dpcm) {
    if (r.fault == RecordingFault::kNone) continue;
    lines.push_back("dpcm " + DescribeDpcmKey(r.key) + " (line " + std::to_string(r.line) +
                    ") is silent: " + RecordingFaultText(r.fault) + "; its samples play as the DMC decodes them");
  }
  for (int e = 0; e < kChannelMapEntries; ++e) {
    const ChannelMapEntry entry = static_cast<ChannelMapEntry>(e);
    // An expansion entry not given is skipped, since its own map value is not what the report
    // shows for it.
    if (!EntryPlayed(entry) || (!IsConsoleEntry(entry) && !set.map.given[e])) continue;
    const int32_t slot = set.map[entry];
    const SlotFault fault = FindSlotFault(set, slot);
    if (fault == SlotFault::kNone) continue;
    lines.push_back(std::string(EntryName(entry)) + " plays slot " + std::to_string(slot) +
                    ", which is silent: " + SlotFaultText(fault));
  }
  return lines;
}

}  // namespace chiptape
