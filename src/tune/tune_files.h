// The thin file layer under the tune and playlist readers: reading the
// files, and finding the tunes a playlist names beside it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sound/sound_rules.h"
#include "tune/tune_info.h"

namespace chiptape {

// Tune files are read this far at most; the machine sees only the first
// 1 MB of program data, but an NSFe or NSF2 may carry metadata after it.
constexpr size_t kMaxTuneFileSize = 16u << 20;
constexpr size_t kMaxPlaylistFileSize = 4u << 20;

struct LoadedTune {
  std::string path;            // as given, or the playlist's folder joined to its line
  std::vector<uint8_t> image;  // for LoadNsfBytes
  TuneInfo info;
};

// Reads and reads as a tune the file at path, to be played under rules. On
// failure returns false with error fit to follow "cannot load PATH: " (the
// system's reason, the reader's refusal, or the rules'); the rules' warnings
// follow the reader's in tune.info.warnings.
bool LoadTuneFile(const std::string& path, LoadedTune& tune, std::string& error,
                  SoundRules rules = SoundRules::kSpec);

// Whether path names a playlist rather than a tune: .m3u, .m3u8 or .pls, in
// any case.
bool IsPlaylistPath(const std::string& path);

// One playable line of a playlist, with only the playlist's own values.
struct PlaylistSong {
  uint32_t tune = 0;  // index into LoadedPlaylist::tunes
  uint8_t song = 0;   // zero-based
  std::string title;
  std::optional<int64_t> length_ms, fade_ms;
  uint32_t line = 0;
};

struct LoadedPlaylist {
  std::vector<LoadedTune> tunes;    // each file once, in the order first named
  std::vector<PlaylistSong> songs;  // in playing order
  std::vector<std::pair<std::string, std::string>> tags;
  // Complete lines, each starting with the file it is about: the
  // playlist's line problems, then every tune's own warnings.
  std::vector<std::string> warnings;
};

// Reads the playlist at path and every tune it names, relative to its
// folder. A line naming a file that cannot be read or played, or a song the
// file lacks, is skipped with a warning. False (with error) when the
// playlist cannot be read or leaves no song to play. Each tune is loaded for
// rules, as LoadTuneFile does.
bool LoadPlaylistFile(const std::string& path, LoadedPlaylist& playlist, std::string& error,
                      SoundRules rules = SoundRules::kSpec);

}  // namespace chiptape
