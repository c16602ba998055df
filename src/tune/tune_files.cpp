// Reading tunes and playlists from files, and resolving a playlist's lines
// against the tunes they name.
#include "tune/tune_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

#include "common/read_file.h"
#include "tune/playlist_reader.h"
#include "tune/tune_rules.h"

namespace chiptape {

namespace {

// Loads a single tune, or a playlist with the tunes it names. LoadPlaylistFile goes over the lines
// twice: first it loads the files through LoadTuneFile and notes their song counts, then it turns
// track numbers into zero-based songs. The two passes cannot be merged, because the base of
// hexadecimal tracks is worked out in between from all the lines and counts. A bad line costs a
// warning; the load fails only when the playlist cannot be read or no song is left.
std::string Folder(const std::string& path) {
  size_t slash = path.rfind('/');
  // The slash is kept so that a line's path can be appended directly: "music/a.m3u" gives
  // "music/", and "a.m3u" gives "".
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

bool LoadTuneFile(const std::string& path, LoadedTune& tune, std::string& error, SoundRules rules) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path.c_str(), kMaxTuneFileSize, bytes, error)) return false;
  TuneRead read = ReadTuneUnder(bytes, rules);
  if (!read.ok()) {
    error = read.refusal;
    return false;
  }
  // Reached only when both reads succeeded, so a failure leaves the caller's tune untouched.
  tune.path = path;
  tune.image = std::move(read.image);
  tune.info = std::move(read.info);
  return true;
}

bool IsPlaylistPath(const std::string& path) {
  size_t dot = path.rfind('.');
  size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a folder: "my.m3u/song" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == "m3u" || extension == "m3u8" || extension == "pls";
}

bool LoadPlaylistFile(const std::string& path, LoadedPlaylist& playlist, std::string& error, SoundRules rules) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path.c_str(), kMaxPlaylistFileSize, bytes, error)) return false;
  Playlist read = ReadPlaylist(bytes.data(), bytes.size());
  // Cleared only after the file was read, so an unreadable playlist leaves the old contents in
  // place.
  playlist = LoadedPlaylist{};
  playlist.tags = std::move(read.tags);
  for (const std::string& w : read.warnings) playlist.warnings.push_back(path + " " + w);

  // Each file once; a line naming one that cannot be used gets its reason.
  const std::string folder = Folder(path);
  std::map<std::string, int64_t> index_of;  // -1: cannot be used
  std::vector<int64_t> tune_of_line(read.lines.size(), -1);
  std::vector<uint32_t> song_counts(read.lines.size(), 0);
  for (size_t i = 0; i < read.lines.size(); ++i) {
    const PlaylistLine& line = read.lines[i];
    const std::string file = !line.path.empty() && line.path[0] == '/' ? line.path : folder + line.path;
    const std::string at = path + " line " + std::to_string(line.line) + " names " + line.path;
    auto known = index_of.find(file);
    if (known == index_of.end()) {
      LoadedTune tune;
      std::string why;
      if (line.path.empty()) {
        why = "no file";
      } else if (!LoadTuneFile(file, tune, why, rules)) {
      } else {
        for (const std::string& w : tune.info.warnings) playlist.warnings.push_back(file + " " + w);
        playlist.tunes.push_back(std::move(tune));
      }
      // An empty why means success, and the tune just pushed is then the last one. Failures are
      // remembered as -1, so a file named again is not tried again.
      int64_t index = why.empty() ? static_cast<int64_t>(playlist.tunes.size() - 1) : -1;
      known = index_of.emplace(file, index).first;
      if (index < 0) playlist.warnings.push_back(at + ", which cannot be played (" + why + "); skipped");
    } else if (known->second < 0) {
      playlist.warnings.push_back(at + ", which cannot be played; skipped");
    }
    tune_of_line[i] = known->second;
    if (known->second >= 0) song_counts[i] = playlist.tunes[known->second].info.song_count;
  }

  HexTrackBase hex = FindHexTrackBase(read.lines, song_counts);
  if (hex.ambiguous) {
    playlist.warnings.push_back(path + " numbers tracks in hexadecimal without saying whether from 0 or 1; "
                                "they are read as counted from 0");
  }
  for (size_t i = 0; i < read.lines.size(); ++i) {
    if (tune_of_line[i] < 0) continue;
    const PlaylistLine& line = read.lines[i];
    const uint32_t tune = static_cast<uint32_t>(tune_of_line[i]);
    // A tune whose header gives 0 songs still counts as having one.
    const uint32_t songs = std::max<uint32_t>(song_counts[i], 1);
    if (line.whole_file) {
      for (uint32_t s = 0; s < songs; ++s) {
        playlist.songs.push_back(PlaylistSong{tune, static_cast<uint8_t>(s), "", std::nullopt, std::nullopt, line.line});
      }
      continue;
    }
    uint32_t first = line.track_hex ? hex.first : 1;
    // The first test keeps the unsigned subtraction from wrapping when track 0 meets a base of 1.
    // With 10 songs counted from 1, track 10 gives 9 and passes, while 11 gives 10 and is skipped.
    if (line.track < first || line.track - first >= songs) {
      char shown[16];
      std::snprintf(shown, sizeof shown, line.track_hex ? "$%02X" : "%u", line.track);
      playlist.warnings.push_back(path + " line " + std::to_string(line.line) + " names track " + shown + ", but " +
                                  line.path + " has " + std::to_string(songs) + " songs; skipped");
      continue;
    }
    playlist.songs.push_back(PlaylistSong{tune, static_cast<uint8_t>(line.track - first), line.title,
                                          line.length_ms, line.fade_ms, line.line});
  }
  if (playlist.songs.empty()) {
    error = "no playable entries";
    return false;
  }
  return true;
}

}  // namespace chiptape
