// The renderer's --help text: its command line, every option (from the
// options table) and the exit statuses.
#include <string>

#include "common/command_options.h"
#include "render/render_option_table.h"
#include "render/render_options.h"
#include "sets/bundled_sets.h"
#include "sound/output_ring.h"

namespace chiptape {

// Builds the help text as one string expression. The program name fills the three usage lines,
// while the output rate, the default set and the option list are taken from shared constants and
// tables, so they follow any change made there. The exit statuses are plain text here and must be
// edited by hand when a status changes.
std::string RenderUsage(const char* program) {
  std::string p = program;
  // The statuses 130 and 143 are 128 plus the signal number, 2 for SIGINT and 15 for SIGTERM.
  return "Usage: " + p + " [OPTION]... TUNE [CONFIG]\n"
         "  or:  " + p + " --info [--json] TUNE\n"
         "  or:  " + p + " --check [--plot FILE] [CONFIG]\n"
         "Render a song of TUNE (an NSF, NSF2 or NSFe file, or an M3U playlist of\n"
         "them), played through the instruments that CONFIG names, to a WAV file\n"
         "(" + std::to_string(kOutputRate) + " Hz, 16-bit stereo). With a playlist (an M3U, or an NSFe's own) songs\n"
         "are counted by its entries. Without CONFIG the bundled set --set names\n"
         "plays, else the " + kDefaultSets[0].set + " set.\n"
         "\n"
         "Options:\n" +
         OptionsHelp(kRenderOptions) +
         "\n"
         "Exit status:\n"
         "  0    done\n"
         "  1    the tune (not read, or not a tune) or the configuration cannot be\n"
         "       read, or no bundled set is there; with --check, a problem was printed\n"
         "       (a diagnostic, or a voice whose slot cannot be played)\n"
         "  2    wrong command line\n"
         "  3    a tune routine did not return (the frames rendered until then are kept)\n"
         "  5    an output file cannot be written\n"
         "  130, 143  stopped by SIGINT or SIGTERM (the file is kept, valid)\n";
}

}  // namespace chiptape
