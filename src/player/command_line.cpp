// Reads the player's few arguments and holds its help text.
#include "player/command_line.h"

#include <vector>

#include "playback/player_key.h"

namespace chiptape {

PlayerCommand ParseCommandLine(int argc, char** argv) {
  PlayerCommand command;
  std::vector<std::string> files;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "--help" || arg == "-h")) {
      command.kind = PlayerCommandKind::kHelp;
      return command;
    } else if (options && arg == "--version") {
      command.kind = PlayerCommandKind::kVersion;
      return command;
    } else if (options && arg == "--stats") {
      command.stats = true;
    } else if (options && arg == "--no-playlist") {
      command.use_playlist = false;
    } else if (options && arg == "--repeat") {
      command.repeat = true;
    } else if (options && (arg == "--tempo" || arg.rfind("--tempo=", 0) == 0)) {
      std::string value = arg.size() > 7 ? arg.substr(8) : i + 1 < argc ? argv[++i] : "";
      if (value != "header" && value != "720") command.error = "--tempo takes header or 720, not '" + value + "'";
      command.header_tempo = value == "header";
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      command.error = "unknown option " + arg;
    } else {
      files.push_back(arg);
    }
  }
  if (command.error.empty() && files.size() != 2) {
    command.error = files.size() < 2 ? "a tune and an instrument configuration are needed"
                                     : "too many arguments";
  }
  if (!command.error.empty()) return command;
  command.kind = PlayerCommandKind::kPlay;
  command.nsf_path = files[0];
  command.config_path = files[1];
  return command;
}

const char* UsageLine() { return "usage: chiptape [--stats] [--no-playlist] [--repeat] [--tempo header] TUNE CONFIG-FILE"; }

std::string HelpText() {
  return std::string("usage: chiptape [--stats] [--no-playlist] [--repeat] [--tempo header] TUNE CONFIG-FILE\n")+
         "       chiptape --help | --version\n"
         "Plays the songs of TUNE (an NSF, NSF2 or NSFe file, or an M3U playlist of\n"
         "them) through the instrument samples that CONFIG-FILE names, in a window\n"
         "that shows what plays. With a playlist (an M3U, or the file's own) the\n"
         "songs are its entries, in its order.\n"
         "\n"
         "Keys:\n" + KeyHelpLines() +
         "\n"
         "Options:\n"
         "  --stats      at the end, print the blocks played, the underruns and the\n"
         "               longest pass of the main loop\n"
         "  --no-playlist  ignore the file's own playlist: its songs by their numbers\n"
         "  --repeat     play one song for ever; without it each song ends as the\n"
         "               renderer's file of it would (its loop played twice and\n"
         "               faded out, or its silence) and the next one starts\n"
         "  --tempo header\n"
         "               call play at the tune's own rate (its NTSC or PAL speed)\n"
         "               instead of every 720 frames, at which NTSC tunes run about\n"
         "               2 % fast and PAL tunes about 22 % fast\n"
         "  -h, --help   print this help and exit\n"
         "  --version    print the version and exit\n"
         "\n"
         "Exit statuses:\n"
         "  0         ended with Escape or the window's close box\n"
         "  1         the tune cannot be opened or read, is not a tune, or is a\n"
         "            playlist with no song that can be played\n"
         "  2         wrong command line\n"
         "  3         a tune routine did not return within 1048575 CPU steps\n"
         "  4         SDL cannot be started, or the audio device or the window\n"
         "            cannot be opened\n"
         "  5         this help or the version cannot be written\n"
         "  130, 143  ended by SIGINT or SIGTERM\n";
}

}  // namespace chiptape
