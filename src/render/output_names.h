// The names of the files a render writes: the WAV files and the traces.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "render/render_options.h"

// "dir/name.ext" as ("dir/name", ".ext"); a leading dot is part of the name.
std::pair<std::string, std::string> SplitExtension(const std::string& path);

// The file the render of song (from 1) goes to, stem "" for the mix or a
// voice's suffix ("-pulse1"). The default is named after the NSF file, in
// the working directory; a given name gets the song number only under --all.
std::string OutputPath(const RenderOptions& o, uint32_t song, const char* stem);

// The trace file of song: the given name, with the song number under --all.
std::string TracePath(const RenderOptions& o, uint32_t song);
