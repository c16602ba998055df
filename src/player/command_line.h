// The player's command line: a tune, and a configuration or a bundled set,
// with the options; or --help or --version.
#pragma once

#include <string>

#include "sound/sound_rules.h"

namespace chiptape {

enum class PlayerCommandKind { kPlay, kHelp, kVersion, kUsageError };

struct PlayerCommand {
  PlayerCommandKind kind = PlayerCommandKind::kUsageError;
  std::string nsf_path, config_path;  // nsf_path: a tune or a playlist; config_path: empty when none given
  std::string set_name;  // --set: a bundled set's name; empty for the default
  bool stats = false;   // print the hand-off's figures at the end
  bool use_playlist = true;  // false: an NSFe's own playlist ignored
  bool header_tempo = false;  // --tempo header: play at the tune's own rate
  bool tempo_given = false;   // --tempo was given (else the rules' own: header under the console rules)
  SoundRules rules = SoundRules::kSpec;  // --sound
  bool no_echo = false;       // --no-echo
  bool quiet = false;         // -q: no notice of what is not played
  bool repeat = false;        // one song for ever, not each to its end
  uint32_t track = 0;         // -t: the song or entry to start at, from 1; 0: the file's starting song
  std::string error;    // for kUsageError: what is wrong, for the message
};

// --help and --version answer whatever else the command line holds; "--"
// ends the options.
PlayerCommand ParseCommandLine(int argc, char** argv);

// What --help prints: usage, keys, options and exit statuses.
std::string HelpText();

}  // namespace chiptape
