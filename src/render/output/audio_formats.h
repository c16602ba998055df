// The formats the renderer writes, by name and by file extension.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace chiptape {

enum class AudioFormat { kWav, kFlac, kOgg, kOpus, kMp3 };

struct AudioFormatEntry {
  AudioFormat format;
  const char* name;       // as --format takes it
  const char* extension;  // with its dot
};

inline constexpr AudioFormatEntry kAudioFormats[] = {
    {AudioFormat::kWav, "wav", ".wav"},   {AudioFormat::kFlac, "flac", ".flac"},
    {AudioFormat::kOgg, "ogg", ".ogg"},   {AudioFormat::kOpus, "opus", ".opus"},
    {AudioFormat::kMp3, "mp3", ".mp3"},
};

// The format --format names ("flac"), in any case.
std::optional<AudioFormat> AudioFormatNamed(std::string_view name);
// The format whose extension ends path (".FLAC" too); none for any other.
std::optional<AudioFormat> AudioFormatOfPath(std::string_view path);
// The extension a file in format gets, with its dot (".flac").
const char* ExtensionOf(AudioFormat format);
// "wav, flac, ogg, opus, mp3".
std::string AudioFormatNames();

// "dir/name.ext" as ("dir/name", ".ext"); a leading dot is part of the name.
std::pair<std::string, std::string> SplitExtension(const std::string& path);
// The same, split only at the extension of an output format (".wav",
// ".flac", ...): "Dr. Mario" stays whole.
std::pair<std::string, std::string> SplitAudioExtension(const std::string& path);

}  // namespace chiptape
