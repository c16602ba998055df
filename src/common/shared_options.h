// The option rows the programs share, each written once: --help and
// --version in all three, --set, --tempo and --no-playlist in the player and
// the renderer. Each program gives the row its own id.
#pragma once

#include <string_view>

#include "common/command_options.h"

namespace chiptape {

// The words --tempo takes: play at the tune's own rate, or every 720 frames.
inline constexpr const char* kTempoWords[] = {"header", "720"};
inline constexpr std::string_view kHeaderTempo = kTempoWords[0];

// Whether word is one of kTempoWords.
constexpr bool IsTempoWord(std::string_view word) {
  for (std::string_view tempo : kTempoWords) {
    if (word == tempo) return true;
  }
  return false;
}

// The words --sound takes: the default rules, or the console's.
inline constexpr const char* kSoundWords[] = {"spec", "console"};

constexpr OptionSpec SoundRow(int id) {
  return {"sound", 0, OptionValue::kWords, "RULES",
          "spec, the default: the voices follow the registers as\n"
          "written and a play call takes no time; console: as the\n"
          "console plays the tune (the CPU in time, envelopes,\n"
          "length counters, sweeps, the triangle's counters, the\n"
          "noise mode, DPCM samples, the tune's own rate)",
          id, kSoundWords};
}

constexpr OptionSpec NoEchoRow(int id) {
  return {"no-echo", 0, OptionValue::kNone, nullptr, "leave the echo out of the mix", id};
}

constexpr OptionSpec HelpRow(int id) {
  return {"help", 'h', OptionValue::kNone, nullptr, "print this help and exit", id};
}

constexpr OptionSpec VersionRow(int id) {
  return {"version", 0, OptionValue::kNone, nullptr, "print the version and exit", id};
}

constexpr OptionSpec SetRow(int id) {
  return {"set", 0, OptionValue::kSetName, "NAME",
          "play through the bundled instrument set NAME\n"
          "(chiptape-kit --list-sets lists them); a CONFIG after\n"
          "the tune wins",
          id};
}

constexpr OptionSpec TempoRow(int id) {
  return {"tempo", 0, OptionValue::kWords, "RATE",
          "header: call play at the tune's own rate (its NTSC or PAL\n"
          "speed; the default under --sound console); 720, the\n"
          "default: every 720 frames, at which NTSC tunes run about\n"
          "2 % fast and PAL tunes about 22 % fast",
          id, kTempoWords};
}

constexpr OptionSpec NoPlaylistRow(int id) {
  return {"no-playlist", 0, OptionValue::kNone, nullptr,
          "ignore the file's own playlist (NSFe, NSF2): its songs by\nthe file's numbers", id};
}

}  // namespace chiptape
