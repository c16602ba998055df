// The voices, once: every list of voices in the program (the mix, the ring's
// peaks, the stems, --mute, the window's rows, the report on a set, the set
// maker's entries) is read from this table.
//
// The rows are in the mix's order. Every add of the mix clamps, so the order
// in which the voices are added is part of every output frame: pulse 1,
// pulse 2, noise, triangle is the order the mix has always had, and a new
// voice goes after them. Everywhere voices are shown or counted (the window,
// the meters, the stems, the bits of a mute mask) they come in the order of
// their `index`, which is $4015's: pulse 1, pulse 2, triangle, noise, DPCM.
// The DPCM voice sounds under the console rules only; under the default
// rules the voices are the first four, as they have always been. The
// expansion chips' voices come after the console's, in the chip table's
// order, each heard under the console rules only and only when the tune's
// header names its chip; their rows are checked against the chip table's.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "chips/chip_table.h"
#include "instruments/instrument_set.h"
#include "sound/sound_rules.h"

namespace chiptape {

// How a voice is weighed into the two sides of the mix (mix_forms.h).
enum class VoicePan : uint8_t {
  kLeft,    // near gain on the left, far gain on the right
  kRight,   // far gain on the left, near gain on the right
  kCentre,  // the centre gain on both sides
  kChip,    // an expansion voice: weighed by its chip's loudness (chip_mix.h)
};

// A console voice's chip: none.
constexpr int8_t kNoChip = -1;

struct VoiceRow {
  uint8_t index;                // in the shown order; its mute bit is 1 << index
  const char* name;             // as the command lines take it and print it ("pulse1")
  const char* mute_names;       // every name --mute takes for it, comma-separated, name first
  const char* stem;             // after a stem's file name ("-pulse1")
  const char* shown;            // in the window and the reports ("pulse 1")
  ChannelMapEntry first_entry;  // the map entries it plays: first_entry and the ones after it
  uint8_t entry_count;
  VoicePan pan;
  bool console_only;            // heard, shown and named under the console rules only
  int8_t chip = kNoChip;        // an ExpansionChip whose header bit it needs
  uint8_t chip_voice = 0;       // its number in the chip's Voice(), its row in kChipVoices
};

// The expansion rows' map entries, by the voice kind.
constexpr ChannelMapEntry kVrc6PulseEntries = ChannelMapEntry::kVrc6Pulse0;
constexpr ChannelMapEntry kMmc5PulseEntries = ChannelMapEntry::kMmc5Pulse0;
constexpr ChannelMapEntry kVrc7Entries = ChannelMapEntry::kVrc7Patch0;
constexpr int8_t ChipOf(ExpansionChip chip) { return static_cast<int8_t>(chip); }

inline constexpr VoiceRow kVoiceRows[] = {
    {0, "pulse1", "pulse1,p1,1", "-pulse1", "pulse 1", ChannelMapEntry::kSquare0, 4, VoicePan::kLeft, false},
    {1, "pulse2", "pulse2,p2,2", "-pulse2", "pulse 2", ChannelMapEntry::kSquare0, 4, VoicePan::kRight, false},
    {3, "noise", "noise,n,4", "-noise", "noise", ChannelMapEntry::kNoise, 1, VoicePan::kCentre, false},
    {2, "triangle", "triangle,tri,t,3", "-triangle", "triangle", ChannelMapEntry::kTriangle, 1, VoicePan::kCentre,
     false},
    {4, "dpcm", "dpcm,d,5", "-dpcm", "DPCM", ChannelMapEntry::kSquare0, 0, VoicePan::kCentre, true},
    {5, "vrc6-pulse1", "vrc6-pulse1,6", "-vrc6-pulse1", "VRC6 pulse 1", kVrc6PulseEntries, 8, VoicePan::kChip, true,
     ChipOf(ExpansionChip::kVrc6), 0},
    {6, "vrc6-pulse2", "vrc6-pulse2,7", "-vrc6-pulse2", "VRC6 pulse 2", kVrc6PulseEntries, 8, VoicePan::kChip, true,
     ChipOf(ExpansionChip::kVrc6), 1},
    {7, "vrc6-saw", "vrc6-saw,8", "-vrc6-saw", "VRC6 saw", ChannelMapEntry::kVrc6Saw, 1, VoicePan::kChip, true,
     ChipOf(ExpansionChip::kVrc6), 2},
    {8, "vrc7-fm1", "vrc7-fm1,9", "-vrc7-fm1", "VRC7 FM 1", kVrc7Entries, 16, VoicePan::kChip, true,
     ChipOf(ExpansionChip::kVrc7), 0},
    {9, "vrc7-fm2", "vrc7-fm2,10", "-vrc7-fm2", "VRC7 FM 2", kVrc7Entries, 16, VoicePan::kChip, true,
     ChipOf(ExpansionChip::kVrc7), 1},
    {10, "vrc7-fm3", "vrc7-fm3,11", "-vrc7-fm3", "VRC7 FM 3", kVrc7Entries, 16, VoicePan::kChip, true,
     ChipOf(ExpansionChip::kVrc7), 2},
    {11, "vrc7-fm4", "vrc7-fm4,12", "-vrc7-fm4", "VRC7 FM 4", kVrc7Entries, 16, VoicePan::kChip, true,
     ChipOf(ExpansionChip::kVrc7), 3},
    {12, "vrc7-fm5", "vrc7-fm5,13", "-vrc7-fm5", "VRC7 FM 5", kVrc7Entries, 16, VoicePan::kChip, true,
     ChipOf(ExpansionChip::kVrc7), 4},
    {13, "vrc7-fm6", "vrc7-fm6,14", "-vrc7-fm6", "VRC7 FM 6", kVrc7Entries, 16, VoicePan::kChip, true,
     ChipOf(ExpansionChip::kVrc7), 5},
    {14, "fds", "fds,15", "-fds", "FDS wave", ChannelMapEntry::kFds, 1, VoicePan::kChip, true,
     ChipOf(ExpansionChip::kFds), 0},
    {15, "mmc5-pulse1", "mmc5-pulse1,16", "-mmc5-pulse1", "MMC5 pulse 1", kMmc5PulseEntries, 4, VoicePan::kChip, true,
     ChipOf(ExpansionChip::kMmc5), 0},
    {16, "mmc5-pulse2", "mmc5-pulse2,17", "-mmc5-pulse2", "MMC5 pulse 2", kMmc5PulseEntries, 4, VoicePan::kChip, true,
     ChipOf(ExpansionChip::kMmc5), 1},
    {17, "mmc5-pcm", "mmc5-pcm,18", "-mmc5-pcm", "MMC5 PCM", ChannelMapEntry::kSquare0, 0, VoicePan::kChip, true,
     ChipOf(ExpansionChip::kMmc5), 2},
    {18, "n163-1", "n163-1,19", "-n163-1", "N163 1", ChannelMapEntry::kN163, 1, VoicePan::kChip, true,
     ChipOf(ExpansionChip::kN163), 0},
    {19, "n163-2", "n163-2,20", "-n163-2", "N163 2", ChannelMapEntry::kN163, 1, VoicePan::kChip, true,
     ChipOf(ExpansionChip::kN163), 1},
    {20, "n163-3", "n163-3,21", "-n163-3", "N163 3", ChannelMapEntry::kN163, 1, VoicePan::kChip, true,
     ChipOf(ExpansionChip::kN163), 2},
    {21, "n163-4", "n163-4,22", "-n163-4", "N163 4", ChannelMapEntry::kN163, 1, VoicePan::kChip, true,
     ChipOf(ExpansionChip::kN163), 3},
    {22, "n163-5", "n163-5,23", "-n163-5", "N163 5", ChannelMapEntry::kN163, 1, VoicePan::kChip, true,
     ChipOf(ExpansionChip::kN163), 4},
    {23, "n163-6", "n163-6,24", "-n163-6", "N163 6", ChannelMapEntry::kN163, 1, VoicePan::kChip, true,
     ChipOf(ExpansionChip::kN163), 5},
    {24, "n163-7", "n163-7,25", "-n163-7", "N163 7", ChannelMapEntry::kN163, 1, VoicePan::kChip, true,
     ChipOf(ExpansionChip::kN163), 6},
    {25, "n163-8", "n163-8,26", "-n163-8", "N163 8", ChannelMapEntry::kN163, 1, VoicePan::kChip, true,
     ChipOf(ExpansionChip::kN163), 7},
    {26, "5b-a", "5b-a,27", "-5b-a", "5B A", ChannelMapEntry::kSunsoftTone, 1, VoicePan::kChip, true,
     ChipOf(ExpansionChip::kSunsoft5b), 0},
    {27, "5b-b", "5b-b,28", "-5b-b", "5B B", ChannelMapEntry::kSunsoftTone, 1, VoicePan::kChip, true,
     ChipOf(ExpansionChip::kSunsoft5b), 1},
    {28, "5b-c", "5b-c,29", "-5b-c", "5B C", ChannelMapEntry::kSunsoftTone, 1, VoicePan::kChip, true,
     ChipOf(ExpansionChip::kSunsoft5b), 2},
};

constexpr int kVoiceCount = static_cast<int>(std::size(kVoiceRows));
// The console's voices, the first rows; the chips' voices follow.
constexpr int kConsoleVoiceCount = 5;
constexpr int kChipVoiceCount = kVoiceCount - kConsoleVoiceCount;

// The voices by their index (the shown order).
// The expansion voices have no names of their own here: Voice(kConsoleVoiceCount + n)
// is the chip table's voice n.
enum class Voice : uint8_t { kPulse1 = 0, kPulse2 = 1, kTriangle = 2, kNoise = 3, kDpcm = 4 };

constexpr uint32_t VoiceBit(Voice voice) { return 1u << static_cast<uint8_t>(voice); }
constexpr uint32_t kAllVoiceBits = (1u << kVoiceCount) - 1;

// Whether the voice is heard under the rules for a tune whose header names
// the chips `chips` (header bits; the console rules hear a chip's voices
// only when its bit is set).
constexpr bool VoiceUnder(const VoiceRow& row, SoundRules rules, uint8_t chips = 0) {
  if (row.console_only && rules != SoundRules::kConsole) return false;
  return row.chip == kNoChip || (chips >> ChipRow(static_cast<ExpansionChip>(row.chip)).header_bit & 1) != 0;
}
// The mute bits of the rules' voices.
constexpr uint32_t AllVoiceBitsUnder(SoundRules rules, uint8_t chips = 0) {
  uint32_t bits = 0;
  for (const VoiceRow& row : kVoiceRows) bits |= VoiceUnder(row, rules, chips) ? 1u << row.index : 0u;
  return bits;
}
// How many voices the rules have for a tune naming chips.
constexpr int VoiceCountUnder(SoundRules rules, uint8_t chips = 0) {
  int count = 0;
  for (const VoiceRow& row : kVoiceRows) count += VoiceUnder(row, rules, chips) ? 1 : 0;
  return count;
}

// The rows in the shown order: kShownVoices[i].index == i.
inline constexpr std::array<VoiceRow, kVoiceCount> kShownVoices = [] {
  std::array<VoiceRow, kVoiceCount> shown{};
  for (const VoiceRow& row : kVoiceRows) shown[row.index] = row;
  return shown;
}();

constexpr const VoiceRow& RowOf(Voice voice) { return kShownVoices[static_cast<uint8_t>(voice)]; }

// The voice a command line names ("triangle", "tri", "3") among the rules'
// voices (under the console rules, the chips' voices too), if any.
inline std::optional<Voice> VoiceNamed(std::string_view name, SoundRules rules = SoundRules::kConsole) {
  for (const VoiceRow& row : kShownVoices) {
    if (!VoiceUnder(row, rules, rules == SoundRules::kConsole ? 0x3F : 0)) continue;
    std::string_view names = row.mute_names;
    for (size_t start = 0; start <= names.size();) {
      const size_t comma = std::min(names.find(',', start), names.size());
      if (names.substr(start, comma - start) == name) return static_cast<Voice>(row.index);
      start = comma + 1;
    }
  }
  return std::nullopt;
}

// "pulse1, pulse2, triangle, noise": the rules' voices' names in the shown
// order, for a tune naming chips.
inline std::string VoiceNames(SoundRules rules = SoundRules::kSpec, uint8_t chips = 0) {
  std::string names;
  for (const VoiceRow& row : kShownVoices) {
    if (VoiceUnder(row, rules, chips)) names += (names.empty() ? "" : ", ") + std::string(row.name);
  }
  return names;
}

// "vrc6-pulse1, ...": every expansion voice's name, in the shown order.
inline std::string ExpansionVoiceNames() {
  std::string names;
  for (const VoiceRow& row : kShownVoices)
    if (row.chip != kNoChip) names += (names.empty() ? "" : ", ") + std::string(row.name);
  return names;
}

// Whether some voice plays the map entry.
constexpr bool EntryPlayed(ChannelMapEntry entry) {
  for (const VoiceRow& row : kVoiceRows) {
    const int first = EntryIndex(row.first_entry);
    if (EntryIndex(entry) >= first && EntryIndex(entry) < first + row.entry_count) return true;
  }
  return false;
}

static_assert([] {
  bool seen[kVoiceCount] = {};
  for (const VoiceRow& row : kVoiceRows) {
    if (row.index >= kVoiceCount || seen[row.index]) return false;
    seen[row.index] = true;
  }
  return true;
}(), "every voice needs an index of its own below kVoiceCount");

static_assert(kVoiceCount <= 32, "a mute mask holds a bit for every voice");

// The chips' rows are the chip table's voices, in its order, after the
// console's, and shown by its names.
static_assert([] {
  if (std::size(kChipVoices) != static_cast<size_t>(kChipVoiceCount)) return false;
  for (int i = 0; i < kVoiceCount; ++i) {
    const VoiceRow& row = kVoiceRows[i];
    if (i < kConsoleVoiceCount) {
      if (row.chip != kNoChip || row.index >= kConsoleVoiceCount || row.pan == VoicePan::kChip) return false;
      continue;
    }
    const ChipVoiceRow& chip = kChipVoices[i - kConsoleVoiceCount];
    if (row.index != i || row.chip != ChipOf(chip.chip) || row.chip_voice != chip.index ||
        row.pan != VoicePan::kChip || !row.console_only || std::string_view(row.shown) != chip.name)
      return false;
  }
  return true;
}(), "the expansion voices' rows follow the chip table");

// The chip table's row of an expansion voice.
constexpr const ChipVoiceRow& ChipVoiceRowOf(const VoiceRow& row) {
  return kChipVoices[row.index - kConsoleVoiceCount];
}

}  // namespace chiptape
