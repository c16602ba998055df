// The renderer's options, one row each, in the order --help lists them: the
// parser (render_options.cpp), --help (render_usage.cpp), the manual page,
// the shell completion and the tests of the command-line conventions read it.
#pragma once

#include <array>
#include <iterator>

#include "common/command_options.h"
#include "common/shared_options.h"
#include "render/output/audio_formats.h"

namespace chiptape {

// Describes the renderer's command-line options as compile-time data: an identifier for each
// option and a row with its spelling, the kind of value it takes and its help text. A row carries
// its identifier as a plain int made by Id; ParseRenderOptions casts that int back to Opt, and
// Parser::Apply switches on it. Rows that come from helper functions such as TrackRow take only
// the identifier here. A new option therefore needs an enumerator, a row and a case in Apply; with
// no case, Apply refuses it as "unhandled option".
enum class Opt {
  // The values count up from 0 in this order, which is not the order of the rows: kTrack is 1, yet
  // its row is the fourth. A row is tied to its option by the identifier it holds, not by its
  // place, so a new enumerator can go at the end while its row goes where --help should show it.
  kOutput, kTrack, kLength, kFrames, kFade, kAll, kStems, kMute, kNoSmooth,
  kKeys, kTrace, kInfo, kCheck, kPlot, kQuiet, kHelp, kVersion, kJson, kNoPlaylist, kSfx,
  kFormat, kJobs, kTempo, kLoops, kSilence, kMaxLength, kSet, kSound, kNoEcho, kSolo, kStart, kMidi, kPlotNotes,
};

// --format's words, the formats' own names.
inline constexpr auto kFormatWords = [] {
  // The size is taken from kAudioFormats, so a format added there becomes a word of --format with
  // no change here. The braces start each slot as null and the loop then fills them all, in that
  // table's order. The slots point at the table's own names and copy nothing.
  std::array<const char*, std::size(kAudioFormats)> words{};
  for (size_t i = 0; i < words.size(); ++i) words[i] = kAudioFormats[i].name;
  return words;
}();

namespace render_table {
using chiptape::OptionSpec;
using V = OptionValue;
// A scoped enum does not turn into an int by itself, and the rows, like the helpers that build
// shared rows, take the identifier as an int.
constexpr int Id(Opt o) { return static_cast<int>(o); }
}  // namespace render_table

// A row gives the long name, the short letter (0 for none), the kind of value, the value's name in
// the help (null with kNone), the help text and the identifier; --format's row adds its list of
// words. So "jobs" is also -j and takes a text shown as N. Line breaks in the help texts are set
// by hand. Defaults quoted there, such as "default 2" for --loops, are only words: the values come
// from the constants in render_options.h, so a change there must be repeated here.
inline constexpr OptionSpec kRenderOptions[] = {
    {"output", 'o', render_table::V::kFile, "FILE",
     "the file; '-' for standard output (default: named\n"
     "by the song's titles, else NAME-NN.wav, in the\n"
     "working directory)",
     render_table::Id(Opt::kOutput)},
    {"format", 0, render_table::V::kWords, "NAME",
     "the output's format (default: by the output's\nextension, else wav); ogg is Ogg Vorbis",
     render_table::Id(Opt::kFormat), kFormatWords},
    SetRow(render_table::Id(Opt::kSet)),
    TrackRow(render_table::Id(Opt::kTrack)),
    {"length", 'l', render_table::V::kText, "SECS",
     "render exactly SECS seconds (or M:SS, M:SS.ss), a fade\n"
     "inside them; or auto (the default): the length the file\n"
     "or its playlist gives, else one found by rendering (a loop\n"
     "played --loops times, a silence that lasts, or\n"
     "--max-length), with a fade after",
     render_table::Id(Opt::kLength)},
    {"frames", 0, render_table::V::kText, "N", "render exactly N frames", render_table::Id(Opt::kFrames)},
    {"start", 0, render_table::V::kText, "SECS",
     "begin the file SECS seconds into the song, which plays\n"
     "from its start up to there unheard; a found or file's\n"
     "length still ends the song where it ends, -l and --frames\n"
     "give the file's own",
     render_table::Id(Opt::kStart)},
    {"fade", 0, render_table::V::kText, "SECS",
     "fade out linearly: over the last SECS seconds of a given\nlength, or after a file's or found one (default 5)",
     render_table::Id(Opt::kFade)},
    {"loops", 0, render_table::V::kText, "N", "play a found loop N times (default 2)", render_table::Id(Opt::kLoops)},
    {"silence", 0, render_table::V::kText, "SECS", "silence that ends a song (default 2)",
     render_table::Id(Opt::kSilence)},
    {"max-length", 0, render_table::V::kText, "SECS",
     "the longest a found length may be, fade included\n(default 600)", render_table::Id(Opt::kMaxLength)},
    {"all", 0, render_table::V::kNone, nullptr,
     "every song of the file, or every playlist entry, one file\neach (named by the songs' titles, or NAME-01.wav, ...)",
     render_table::Id(Opt::kAll)},
    {"sfx", 0, render_table::V::kNone, nullptr, "with --all, the songs marked as sound effects too",
     render_table::Id(Opt::kSfx)},
    NoPlaylistRow(render_table::Id(Opt::kNoPlaylist)),
    {"stems", 0, render_table::V::kNone, nullptr,
     "also one file per voice (NAME-NN-pulse1.wav, -pulse2,\n-triangle, -noise; -dpcm under --sound console), each\nwith the other voices silent",
     render_table::Id(Opt::kStems)},
    {"midi", 0, render_table::V::kFile, "FILE",
     "write the song's notes to FILE as a MIDI file, a track\n"
     "a voice (named as -o names: a pattern, or -NN under\n"
     "--all); the audio is then written only when -o or\n"
     "--format asks for it",
     render_table::Id(Opt::kMidi)},
    {"plot-notes", 0, render_table::V::kFile, "FILE",
     "draw the song's notes as a piano roll to FILE, a .png\n"
     "or an .svg (named as --midi names); the audio as with\n"
     "--midi",
     render_table::Id(Opt::kPlotNotes)},
    {"jobs", 'j', render_table::V::kText, "N",
     "use N threads (default: one per core): with --all or\n--stems, N files at once, and a file's song the threads\nleft to it; a lone song (5 s or longer) on up to 6",
     render_table::Id(Opt::kJobs)},
    {"mute", 0, render_table::V::kText, "LIST",
     "silence voices in the mix: pulse1,pulse2,triangle,noise\n(and dpcm under --sound console)",
     render_table::Id(Opt::kMute)},
    {"solo", 0, render_table::V::kText, "LIST",
     "hear only these voices in the mix (as the player's s);\nwith --mute, the muted ones are left out of them",
     render_table::Id(Opt::kSolo)},
    SoundRow(render_table::Id(Opt::kSound)),
    TempoRow(render_table::Id(Opt::kTempo)),
    NoEchoRow(render_table::Id(Opt::kNoEcho)),
    {"no-smooth", 0, render_table::V::kNone, nullptr, "start with the averaging resampler off (as after f)",
     render_table::Id(Opt::kNoSmooth)},
    {"keys", 0, render_table::V::kText, "LIST",
     "press player keys between blocks of 512 frames, counted\n"
     "from the song's start: BLOCK:KEY items, keys a, d, f, c,\n"
     "1-9, Tab, shift-Tab, m, s, Left, Right (e.g. 8:d,20:f)",
     render_table::Id(Opt::kKeys)},
    {"trace", 0, render_table::V::kFile, "FILE",
     "write every sound and bank register write to FILE ('-'\nfor standard output) as 'FRAME $ADDR $VALUE'",
     render_table::Id(Opt::kTrace)},
    {"info", 0, render_table::V::kNone, nullptr,
     "print what the file says (header, songs, names,\n"
     "lengths, playlist, warnings) and render nothing;\n"
     "CONFIG not needed; with --length auto, also each\n"
     "song's length and the rule that found it, and under\n"
     "--sound console the DPCM samples it plays",
     render_table::Id(Opt::kInfo)},
    {"json", 0, render_table::V::kNone, nullptr, "with --info, print it as one JSON object",
     render_table::Id(Opt::kJson)},
    {"check", 0, render_table::V::kNone, nullptr,
     "print what the configuration loaded, with every problem,\n"
     "and render nothing (the tune may be left out; without a\n"
     "CONFIG, the bundled set is checked)",
     render_table::Id(Opt::kCheck)},
    {"plot", 0, render_table::V::kFile, "FILE",
     "with --check: also draw the set (each slot's waveform,\npoints and users) to FILE, a .png or an .svg",
     render_table::Id(Opt::kPlot)},
    {"quiet", 'q', render_table::V::kNone, nullptr, "no progress bar, no warnings about the tune",
     render_table::Id(Opt::kQuiet)},
    HelpRow(render_table::Id(Opt::kHelp)),
    VersionRow(render_table::Id(Opt::kVersion)),
};

}  // namespace chiptape
