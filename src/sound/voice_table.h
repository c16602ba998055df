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
// rules the voices are the first four, as they have always been.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "instruments/instrument_set.h"
#include "sound/sound_rules.h"

namespace chiptape {

// How a voice is weighed into the two sides of the mix (mix_forms.h).
enum class VoicePan : uint8_t {
  kLeft,    // near gain on the left, far gain on the right
  kRight,   // far gain on the left, near gain on the right
  kCentre,  // the centre gain on both sides
};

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
};

inline constexpr VoiceRow kVoiceRows[] = {
    {0, "pulse1", "pulse1,p1,1", "-pulse1", "pulse 1", ChannelMapEntry::kSquare0, 4, VoicePan::kLeft, false},
    {1, "pulse2", "pulse2,p2,2", "-pulse2", "pulse 2", ChannelMapEntry::kSquare0, 4, VoicePan::kRight, false},
    {3, "noise", "noise,n,4", "-noise", "noise", ChannelMapEntry::kNoise, 1, VoicePan::kCentre, false},
    {2, "triangle", "triangle,tri,t,3", "-triangle", "triangle", ChannelMapEntry::kTriangle, 1, VoicePan::kCentre,
     false},
    {4, "dpcm", "dpcm,d,5", "-dpcm", "DPCM", ChannelMapEntry::kSquare0, 0, VoicePan::kCentre, true},
};

constexpr int kVoiceCount = static_cast<int>(std::size(kVoiceRows));

// The voices by their index (the shown order).
enum class Voice : uint8_t { kPulse1 = 0, kPulse2 = 1, kTriangle = 2, kNoise = 3, kDpcm = 4 };

constexpr uint32_t VoiceBit(Voice voice) { return 1u << static_cast<uint8_t>(voice); }
constexpr uint32_t kAllVoiceBits = (1u << kVoiceCount) - 1;

// Whether the voice is heard under the rules (console: every voice).
constexpr bool VoiceUnder(const VoiceRow& row, SoundRules rules) {
  return !row.console_only || rules == SoundRules::kConsole;
}
// The mute bits of the rules' voices.
constexpr uint32_t AllVoiceBitsUnder(SoundRules rules) {
  uint32_t bits = 0;
  for (const VoiceRow& row : kVoiceRows) bits |= VoiceUnder(row, rules) ? 1u << row.index : 0u;
  return bits;
}
// How many voices the rules have: the first ones in the shown order.
constexpr int VoiceCountUnder(SoundRules rules) {
  int count = 0;
  for (const VoiceRow& row : kVoiceRows) count += VoiceUnder(row, rules) ? 1 : 0;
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
// voices, if any.
inline std::optional<Voice> VoiceNamed(std::string_view name, SoundRules rules = SoundRules::kConsole) {
  for (const VoiceRow& row : kShownVoices) {
    if (!VoiceUnder(row, rules)) continue;
    std::string_view names = row.mute_names;
    for (size_t start = 0; start <= names.size();) {
      const size_t comma = std::min(names.find(',', start), names.size());
      if (names.substr(start, comma - start) == name) return static_cast<Voice>(row.index);
      start = comma + 1;
    }
  }
  return std::nullopt;
}

// "pulse1, pulse2, triangle, noise": the rules' voices' names in the shown order.
inline std::string VoiceNames(SoundRules rules = SoundRules::kSpec) {
  std::string names;
  for (const VoiceRow& row : kShownVoices) {
    if (VoiceUnder(row, rules)) names += (names.empty() ? "" : ", ") + std::string(row.name);
  }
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

}  // namespace chiptape
