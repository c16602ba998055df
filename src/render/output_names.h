// The names of the files a render writes: the audio files, from a pattern
// or the defaults, and the traces.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "render/audio_formats.h"
#include "render/render_options.h"
#include "render/song_names.h"

// "dir/name.ext" as ("dir/name", ".ext"); a leading dot is part of the name.
std::pair<std::string, std::string> SplitExtension(const std::string& path);
// The same, split only at the extension of an output format (".wav",
// ".flac", ...): "Dr. Mario" stays whole.
std::pair<std::string, std::string> SplitAudioExtension(const std::string& path);

// The format a render to path is written in: --format, else the one its
// extension names, else WAV.
AudioFormat OutputFormat(const RenderOptions& o, const std::string& path);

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
std::vector<std::string> SongOutputPaths(const RenderOptions& o, const std::vector<SongFacts>& songs);

// The file of a voice's stem beside the song's file: stem ("-pulse1")
// after the song's name.
std::string StemPath(const std::string& song_path, const char* stem);

// The trace file of song: the given name, with the song number under --all.
std::string TracePath(const RenderOptions& o, uint32_t song);
