// File names for renders: the song number as "-NN", the stem after it.
#include "render/output_names.h"

#include <cstdio>

namespace {

// Builds the names of a render's audio and trace files from the options and the song number.
// OutputPath and TracePath cut a given name with SplitExtension and put the number, then any stem,
// before the extension, so under o.all "out.wav" with song 3 and stem "-pulse1" becomes
// "out-03-pulse1.wav".
std::string SongTag(uint32_t song) {
  char tag[8];
  std::snprintf(tag, sizeof tag, "-%02u", song);
  return tag;
}

}  // namespace

std::pair<std::string, std::string> SplitExtension(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  // A dot before name_start belongs to a folder, as in "a.b/c", so nothing is split off.
  if (dot == std::string::npos || dot <= name_start) return {path, ""};
  return {path.substr(0, dot), path.substr(dot)};
}

std::string OutputPath(const RenderOptions& o, uint32_t song, const char* stem) {
  if (o.output.empty()) {
    size_t slash = o.nsf_path.rfind('/');
    std::string name = slash == std::string::npos ? o.nsf_path : o.nsf_path.substr(slash + 1);
    return SplitExtension(name).first + SongTag(song) + stem + ".wav";
  }
  if (!o.all && *stem == '\0') return o.output;
  auto [base, extension] = SplitExtension(o.output);
  return base + (o.all ? SongTag(song) : "") + stem + extension;
}

std::string TracePath(const RenderOptions& o, uint32_t song) {
  if (!o.all) return o.trace_path;
  auto [base, extension] = SplitExtension(o.trace_path);
  return base + SongTag(song) + extension;
}
