// Lookups in the table of output formats.
#include "render/output/audio_formats.h"

#include <cctype>

namespace chiptape {

namespace {

// Looks formats up in kAudioFormats by name, path ending or enum value, and cuts paths at their
// extensions. SplitAudioExtension takes SplitExtension's cut and keeps it only if
// AudioFormatOfPath knows the ending.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<AudioFormat> AudioFormatNamed(std::string_view name) {
  for (const AudioFormatEntry& e : kAudioFormats) {
    if (SameLetters(name, e.name)) return e.format;
  }
  return std::nullopt;
}

std::optional<AudioFormat> AudioFormatOfPath(std::string_view path) {
  for (const AudioFormatEntry& e : kAudioFormats) {
    const std::string_view ext = e.extension;
    // The strict comparison keeps the substr start above zero, so a bare ".wav" gives no format
    // while "a.wav" does.
    if (path.size() > ext.size() && SameLetters(path.substr(path.size() - ext.size()), ext)) return e.format;
  }
  return std::nullopt;
}

const char* ExtensionOf(AudioFormat format) {
  for (const AudioFormatEntry& e : kAudioFormats) {
    if (e.format == format) return e.extension;
  }
  return ".wav";
}

std::string AudioFormatNames() {
  std::string names;
  for (const AudioFormatEntry& e : kAudioFormats) names += std::string(names.empty() ? "" : ", ") + e.name;
  return names;
}

std::pair<std::string, std::string> SplitExtension(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  // A dot in a directory is no extension: in "a.b/song" the dot is at 1 and the name starts at 4,
  // so the path stays whole.
  if (dot == std::string::npos || dot <= name_start) return {path, ""};
  return {path.substr(0, dot), path.substr(dot)};
}

std::pair<std::string, std::string> SplitAudioExtension(const std::string& path) {
  auto split = SplitExtension(path);
  // The "x" serves as a file name, because AudioFormatOfPath refuses an extension alone.
  if (!AudioFormatOfPath(split.second.empty() ? "" : "x" + split.second)) return {path, ""};
  return split;
}

}  // namespace chiptape
