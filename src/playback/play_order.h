// What "song N" means, for both programs and everything that numbers songs:
// without a playlist N counts the file's own songs from 1; with one (an M3U
// given as the tune, or an NSFe's plst) N counts the playlist's entries,
// which may come from several files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "playback/player_key.h"
#include "tune/tune_files.h"

namespace chiptape {

struct PlayEntry {
  uint32_t tune = 0;   // index of the tune among the order's
  uint8_t song = 0;    // zero-based song of that tune, as init receives it
  std::string title;   // the playlist's, else the song's name; empty: none
  std::optional<int64_t> length_ms, fade_ms;  // the playlist's, else the file's
  bool sound_effect = false;
};

class PlayOrder {
 public:
  // The order of a lone tune: its file songs, and nothing loaded by it.
  PlayOrder() = default;
  // One tune: its plst when it has one and use_playlist is set, else its songs.
  static PlayOrder ForTune(LoadedTune tune, bool use_playlist);
  // Every song a playlist file names, in its order.
  static PlayOrder ForPlaylist(LoadedPlaylist playlist);

  bool is_playlist() const { return playlist_; }
  // The numbers --all takes: the entries, or the file's song count.
  uint32_t size() const;
  // The entry at position (zero-based N - 1). In file mode any song 0-255
  // can be asked for, the file's count or not.
  PlayEntry At(uint32_t position) const;
  // Where a or d leads from position: in file mode one song down or up,
  // staying within 0-255; with a playlist the entry before or after,
  // wrapping at the ends. Any other key leaves position.
  uint32_t Step(uint32_t position, PlayerKey key) const;
  // Where playback starts: the file's starting song, or the first entry.
  uint32_t First() const;
  // The position song number track (from 1, as -t counts) names, or why
  // none: past a playlist's entries, or past song 256 of a tune without
  // one; with a warning when it is past the songs the file names. path is
  // the file's name, for the words.
  struct TrackChoice {
    uint32_t position = 0;
    std::string error, warning;  // error non-empty: no position
  };
  TrackChoice ChooseTrack(uint32_t track, const std::string& path) const;
  // Every position --all renders, in order: the sound effects only when asked.
  std::vector<uint32_t> All(bool sound_effects) const;

  uint32_t tune_count() const { return static_cast<uint32_t>(tunes_.size()); }
  const LoadedTune& tune(uint32_t index) const { return tunes_[index]; }
  // A playlist file's game-wide tags; empty otherwise.
  const std::vector<std::pair<std::string, std::string>>& tags() const { return tags_; }

 private:
  PlayEntry FromTune(uint32_t tune, uint8_t song) const;

  bool playlist_ = false;
  std::vector<LoadedTune> tunes_;
  std::vector<PlayEntry> entries_;  // playlist mode only
  std::vector<std::pair<std::string, std::string>> tags_;
};

// Reads what the user named: a playlist by its name (IsPlaylistPath), else a
// tune, whose own plst is used when use_playlist. On failure returns false
// with error fit to follow "cannot load PATH: ". warnings get one complete
// line each, starting with the file it is about. The tunes are loaded to be
// played under rules (LoadTuneFile).
bool LoadPlayOrder(const std::string& path, bool use_playlist, PlayOrder& order,
                   std::vector<std::string>& warnings, std::string& error, SoundRules rules = SoundRules::kSpec);

}  // namespace chiptape
