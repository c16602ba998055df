// Lookups in the table of output formats.
#include "render/audio_formats.h"

#include <cctype>

namespace {

// Answers questions about output formats by walking kAudioFormats from the top, where the first
// matching row wins; names and path endings are compared without regard to case.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for negative values other than EOF, hence the unsigned char casts.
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
    // The size test keeps the subtraction from wrapping, and being strict it gives no format to a
    // path that is nothing but an extension.
    if (path.size() > ext.size() && SameLetters(path.substr(path.size() - ext.size()), ext)) return e.format;
  }
  return std::nullopt;
}

const char* ExtensionOf(AudioFormat format) {
  for (const AudioFormatEntry& e : kAudioFormats) {
    if (e.format == format) return e.extension;
  }
  // Reached only for a format that has no row in the table.
  return ".wav";
}

std::string AudioFormatNames() {
  std::string names;
  for (const AudioFormatEntry& e : kAudioFormats) names += std::string(names.empty() ? "" : ", ") + e.name;
  return names;
}
