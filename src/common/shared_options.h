// The option rows the programs share, each written once: --help, --version
// and --sound in all three, --set, --tempo, --track and --no-playlist in the
// player and the renderer. Each program gives the row its own id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

inline constexpr const char* kSoundPlayHelp =
    "spec, the default: the voices follow the registers as\n"
    "written and a play call takes no time; console: as the\n"
    "console plays the tune (the CPU in time, envelopes,\n"
    "length counters, sweeps, the triangle's counters, the\n"
    "noise mode, DPCM samples, the tune's own rate)";

// The row with what the rules mean to the program that takes it (the
// players' by default; the kit tunes a set for them).
constexpr OptionSpec SoundRow(int id, const char* help = kSoundPlayHelp) {
  return {"sound", 0, OptionValue::kWords, "RULES", help, id, kSoundWords};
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

// The largest song number -t takes.
constexpr uint32_t kMaxTrack = 65535;

// The song number -t gives ("12"), from 1 to kMaxTrack; none for anything else.
constexpr std::optional<uint32_t> ParseTrack(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (value == 0 || value > kMaxTrack) return std::nullopt;
  return value;
}

// The usage error for a value ParseTrack refuses.
inline std::string TrackError(std::string_view text) {
  return "--track takes a song number from 1 to " + std::to_string(kMaxTrack) + ", not '" + std::string(text) + "'";
}

constexpr OptionSpec TrackRow(int id) {
  return {"track", 't', OptionValue::kText, "N",
          "the song, counted from 1 (default: the file's starting\nsong, or a playlist's first entry)", id};
}

constexpr OptionSpec NoPlaylistRow(int id) {
  return {"no-playlist", 0, OptionValue::kNone, nullptr,
          "ignore the file's own playlist (NSFe, NSF2): its songs by\nthe file's numbers", id};
}

}  // namespace chiptape
