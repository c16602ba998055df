// chiptape-kit's command line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/command_options.h"
#include "common/shared_options.h"
#include "instruments/instrument_set.h"
#include "sets/tuning.h"
#include "sound/sound_rules.h"

namespace chiptape {

// What an ENTRY word names: one pulse duty, all four, the triangle, the
// noise, or one expansion voice's map entry (a VRC7 patch, the VRC6 saw...).
enum class KitEntry { kSquare0, kSquare1, kSquare2, kSquare3, kSquare, kTriangle, kNoise, kExpansion };

struct KitSource {
  KitEntry entry;
  ChannelMapEntry map_entry = ChannelMapEntry::kSquare0;  // for kExpansion
  std::string text;     // as written after ENTRY=, for messages
  std::string file;     // a recording (without --soundfont)
  double given_hz = 0;  // FILE@HZ
  int program = -1;     // with --soundfont
  int note = -1;        // PROGRAM:NOTE, or -1 for the voice's own
};

struct KitOptions {
  std::string output;
  std::string soundfont;
  bool force = false;
  bool help = false;
  bool version = false;
  bool list_sets = false;
  uint32_t tune_at = kDefaultTuningPeriod;
  SoundRules rules = SoundRules::kSpec;  // --sound: the rules the set is tuned for
  std::string samples_from;              // --samples-from: the folder whose samples set.cfg names
  std::vector<KitSource> sources;
};

enum KitOption {
  kKitOutput,
  kKitSoundfont,
  kKitTuneAt,
  kKitSound,
  kKitSamplesFrom,
  kKitForce,
  kKitListSets,
  kKitHelp,
  kKitVersion
};

// The kit's options, in the order --help lists them.
inline constexpr OptionSpec kKitOptions[] = {
    {"output", 'o', OptionValue::kFolder, "DIR", "the folder to write (made when missing)", kKitOutput},
    {"soundfont", 0, OptionValue::kFile, "FILE", "renders each voice's note from this soundfont",
     kKitSoundfont},
    {"tune-at", 0, OptionValue::kText, "PERIOD",
     "the period at which a voice is at the console's pitch\n(default 253: A4 on a pulse voice, A3 on the triangle)",
     kKitTuneAt},
    SoundRow(kKitSound,
             "the rules the set is tuned for: spec, the default, puts\n"
             "it at the console's pitch at the tuning period under\n"
             "--sound spec; console at every period under --sound\n"
             "console"),
    {"samples-from", 0, OptionValue::kFolder, "DIR",
     "names the samples a run with the same sources wrote to\n"
     "DIR instead of writing them again (set.cfg names them\n"
     "from its own folder); each must hold what this run makes",
     kKitSamplesFrom},
    {"force", 0, OptionValue::kNone, nullptr, "overwrites files that exist", kKitForce},
    {"list-sets", 0, OptionValue::kNone, nullptr,
     "prints each bundled set's name and configuration,\none line each, and exits", kKitListSets},
    {"help", 'h', OptionValue::kNone, nullptr, "prints this help and exits", kKitHelp},
    {"version", 0, OptionValue::kNone, nullptr, "prints the version and exits", kKitVersion},
};

// The ENTRY words, for the parser and the shell completion: the channel
// map's own names for the entries a set is made for (the console's and every
// expansion voice's), and "Square" for all four pulse duties at once.
struct EntryWord {
  const char* name;
  KitEntry entry;
  ChannelMapEntry map_entry = ChannelMapEntry::kSquare0;  // for kExpansion
};
constexpr int kConsoleEntryWords = 7;
inline constexpr auto kEntryWords = [] {
  std::array<EntryWord, kConsoleEntryWords + kChannelMapEntries - kConsoleMapEntries> words = {{
      {"Square", KitEntry::kSquare},
      {EntryName(ChannelMapEntry::kSquare0), KitEntry::kSquare0},
      {EntryName(ChannelMapEntry::kSquare1), KitEntry::kSquare1},
      {EntryName(ChannelMapEntry::kSquare2), KitEntry::kSquare2},
      {EntryName(ChannelMapEntry::kSquare3), KitEntry::kSquare3},
      {EntryName(ChannelMapEntry::kTriangle), KitEntry::kTriangle},
      {EntryName(ChannelMapEntry::kNoise), KitEntry::kNoise},
  }};
  for (int e = kConsoleMapEntries; e < kChannelMapEntries; ++e)
    words[kConsoleEntryWords + e - kConsoleMapEntries] = {kMapEntryRows[e].name, KitEntry::kExpansion,
                                                          static_cast<ChannelMapEntry>(e)};
  return words;
}();

// The voice an entry is played by; an expansion entry's slot is tuned as a
// pulse's (the console rules play it through that tuning).
SetVoice VoiceOf(KitEntry entry);
// The entry's name as written on the command line ("Square", "Triangle",
// "VRC7Patch3", ...).
const char* EntryName(const KitSource& source);

// Parses argv[1..]; returns false with a one-line reason in error.
bool ParseKitOptions(int argc, const char* const* argv, KitOptions& options, std::string& error);

// The --help text.
std::string KitUsage();

}  // namespace chiptape
