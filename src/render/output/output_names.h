// The names of the files a render writes: the audio files, from a pattern
// or the defaults, and the traces.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <optional>

#include "render/output/audio_formats.h"
#include "render/output/song_names.h"

namespace chiptape {

// What the command line says about the files' names.
struct OutputNaming {
  std::string output;                 // -o: empty for the defaults, "-" for standard output
  std::optional<AudioFormat> format;  // --format
  bool all = false;                   // --all: a plain -o gets "-NN"
  std::string trace_path;             // --trace
};

// The format a render to path is written in: --format, else the one its
// extension names, else WAV.
AudioFormat OutputFormat(const OutputNaming& o, const std::string& path);

// A value put into a file name: '/' and NUL cannot be in one, and
// \ : * ? " < > | are refused by some disks, so each becomes '_'.
std::string SafeName(const std::string& text);

// pattern with %n (the song's number, two digits), %t (its title, else
// "song N"), %a (its artist), %g (the tune's title, else the file's name)
// and %% replaced; the values made safe.
std::string ExpandPattern(const std::string& pattern, const SongFacts& song);

// The audio file of each song, in order. -o with a '%' is a pattern; -o
// without one is the file itself, with "-NN" before its extension under
// --all; no -o is "%g - %n %t.EXT" when any song has a name and
// "NAME-%n.EXT" otherwise, EXT the format's. Names that would clash get
// " (2)", " (3)", ... before their extension.
std::vector<std::string> SongOutputPaths(const OutputNaming& o, const std::vector<SongFacts>& songs);

// The files of an output beside the audio (the MIDI file, the piano roll)
// for each song, in order, named by given (not empty, not "-") as
// SongOutputPaths names them by -o: a pattern, else given itself with "-NN"
// before its extension under all, clashes numbered.
std::vector<std::string> SongSidePaths(const std::string& given, bool all, const std::vector<SongFacts>& songs);

// The file of a voice's stem beside the song's file: stem ("-pulse1")
// after the song's name.
std::string StemPath(const std::string& song_path, const char* stem);

// The trace file of song: the given name, with the song number under --all.
std::string TracePath(const OutputNaming& o, uint32_t song);

}  // namespace chiptape
