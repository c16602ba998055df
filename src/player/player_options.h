// The player's options, one row each, in the order --help lists them: the
// parser (command_line.cpp), --help, the manual page, the shell completion
// and the tests of the command-line conventions read it. No SDL here, so
// that tools and tests can include it.
#pragma once

#include "common/command_options.h"
#include "common/shared_options.h"

namespace chiptape {

enum PlayerOption { kPlayerSet, kPlayerStats, kPlayerNoPlaylist, kPlayerRepeat, kPlayerTempo, kPlayerHelp,
                    kPlayerVersion, kPlayerSound, kPlayerNoEcho, kPlayerQuiet, kPlayerTrack };

inline constexpr OptionSpec kPlayerOptions[] = {
    SetRow(kPlayerSet),
    TrackRow(kPlayerTrack),
    {"stats", 0, OptionValue::kNone, nullptr,
     "at the end, print the blocks played, the underruns\nand the longest pass of the main loop", kPlayerStats},
    NoPlaylistRow(kPlayerNoPlaylist),
    {"repeat", 0, OptionValue::kNone, nullptr,
     "play one song for ever; without it each song ends as the\n"
     "renderer's file of it would (its loop played twice and\n"
     "faded out, or its silence) and the next one starts",
     kPlayerRepeat},
    SoundRow(kPlayerSound),
    TempoRow(kPlayerTempo),
    NoEchoRow(kPlayerNoEcho),
    {"quiet", 'q', OptionValue::kNone, nullptr, "no notice on stderr of what the tune asks for that is not played",
     kPlayerQuiet},
    HelpRow(kPlayerHelp),
    VersionRow(kPlayerVersion),
};

}  // namespace chiptape
