// Reads the player's arguments over its options table, and holds its help
// text.
#include "player/command_line.h"

#include <vector>

#include "playback/player_key.h"
#include "player/player_options.h"
#include "sets/bundled_sets.h"

namespace chiptape {

// Turns the arguments into a PlayerCommand and builds the help from the same options table. The
// kind stays kUsageError until the end, so each early return with an error needs only the message.
// Options are taken in order and the first error found is the one kept; the operands are looked at
// last. main then acts on the kind.
PlayerCommand ParseCommandLine(int argc, char** argv) {
  PlayerCommand command;
  const ParsedOptions parsed =
      ParseOptions(kPlayerOptions, std::vector<std::string>(argv + 1, argv + argc));
  // Held rather than returned, so that a help or version option among the parsed ones still
  // answers.
  command.error = parsed.error;
  for (const GivenOption& given : parsed.options) {
    switch (given.id) {
      case kPlayerHelp: command.kind = PlayerCommandKind::kHelp; return command;
      case kPlayerVersion: command.kind = PlayerCommandKind::kVersion; return command;
      case kPlayerStats: command.stats = true; break;
      case kPlayerNoPlaylist: command.use_playlist = false; break;
      case kPlayerRepeat: command.repeat = true; break;
      case kPlayerTempo:
        // The test for an empty error keeps an earlier message. A wrong word still sets the fields
        // below, but the command then never becomes kPlay.
        if (!IsTempoWord(given.value) && command.error.empty()) {
          command.error = "--tempo takes header or 720, not '" + given.value + "'";
        }
        command.header_tempo = given.value == kHeaderTempo;
        // Kept apart from header_tempo because main lets the rules choose the rate when no tempo
        // was given.
        command.tempo_given = true;
        break;
      case kPlayerSound:
        if (!SoundRulesNamed(given.value) && command.error.empty()) {
          command.error = "--sound takes spec or console, not '" + given.value + "'";
        }
        command.rules = SoundRulesNamed(given.value).value_or(SoundRules::kSpec);
        break;
      case kPlayerNoEcho: command.no_echo = true; break;
      case kPlayerQuiet: command.quiet = true; break;
      case kPlayerTrack:
        if (!ParseTrack(given.value) && command.error.empty()) command.error = TrackError(given.value);
        // The 0 put in for an unreadable number also means the file's starting song; the error set
        // above is what tells the two apart.
        command.track = ParseTrack(given.value).value_or(0);
        break;
      case kPlayerSet:
        if (!IsBundledSetName(given.value) && command.error.empty()) {
          command.error = "--set takes a bundled set's name (" + BundledSetNames() + "), not '" +
                          given.value + "'";
        }
        command.set_name = given.value;
        break;
    }
  }
  const std::vector<std::string>& files = parsed.operands;
  // One or two operands pass. With three, as in "a.nsf b c", the message names files[2], which is
  // "c".
  if (command.error.empty() && (files.empty() || files.size() > 2)) {
    command.error = files.empty() ? "a tune is needed (an NSF, NSFe or M3U file)"
                                  : "unexpected argument '" + files[2] + "'";
  }
  if (!command.error.empty()) return command;
  command.kind = PlayerCommandKind::kPlay;
  // Reading files[0] relies on the return above: with no error there is at least one operand.
  command.nsf_path = files[0];
  if (files.size() == 2) command.config_path = files[1];
  return command;
}

// Joins fixed text with the default set's name, the key lines and the option lines. The opening
// std::string makes each + a string join, as two literals cannot be added. The exit statuses are
// written out by hand and must be kept in step with main, which returns 128 plus the signal's
// number: 130 for SIGINT (2), 143 for SIGTERM (15).
std::string HelpText() {
  return std::string(
             "Usage: chiptape [OPTION]... TUNE [CONFIG]\n"
             "  or:  chiptape --help | --version\n"
             "Plays the songs of TUNE (an NSF, NSF2 or NSFe file, or an M3U playlist of\n"
             "them) through the instrument samples that CONFIG names, in a window\n"
             "that shows what plays. Without CONFIG the bundled set --set names\n"
             "plays, else the ") +
         kDefaultSets[0].set +
         " set. With a playlist (an M3U, or the file's own) the songs\n"
         "are its entries, in its order.\n"
         "\n"
         "Keys:\n" + KeyHelpLines() +
         "\n"
         "Options:\n" +
         OptionsHelp(kPlayerOptions) +
         "\n"
         "Exit status:\n"
         "  0         ended with Escape or the window's close box\n"
         "  1         the tune cannot be opened or read, is not a tune, or is a\n"
         "            playlist with no song that can be played; or no CONFIG\n"
         "            is given and no bundled set is there\n"
         "  2         wrong command line\n"
         "  3         a tune routine did not return within 1048575 CPU steps\n"
         "  4         SDL cannot be started, or the audio device or the window\n"
         "            cannot be opened\n"
         "  5         this help or the version cannot be written\n"
         "  130, 143  ended by SIGINT or SIGTERM\n";
}

}  // namespace chiptape
