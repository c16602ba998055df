// The play order's one rule for stepping through songs, and building it from
// a tune or a playlist file.
#include "playback/play_order.h"

namespace chiptape {

PlayOrder PlayOrder::ForTune(LoadedTune tune, bool use_playlist) {
  PlayOrder order;
  order.tunes_.push_back(std::move(tune));
  // Read from the stored tune, since the parameter has been moved from.
  const TuneInfo& info = order.tunes_[0].info;
  if (use_playlist && !info.playlist.empty()) {
    order.playlist_ = true;
    for (uint8_t song : info.playlist) order.entries_.push_back(order.FromTune(0, song));
  }
  return order;
}

PlayOrder PlayOrder::ForPlaylist(LoadedPlaylist playlist) {
  PlayOrder order;
  order.playlist_ = true;
  order.tunes_ = std::move(playlist.tunes);
  order.tags_ = std::move(playlist.tags);
  // FromTune reads tunes_, so the tunes have to be moved in before this loop.
  for (const PlaylistSong& s : playlist.songs) {
    // What the playlist gives wins over what the file says.
    PlayEntry entry = order.FromTune(s.tune, s.song);
    if (!s.title.empty()) entry.title = s.title;
    if (s.length_ms) entry.length_ms = s.length_ms;
    if (s.fade_ms) entry.fade_ms = s.fade_ms;
    order.entries_.push_back(std::move(entry));
  }
  return order;
}

// A tune or song outside the loaded lists yields an entry with only its numbers set, so songs the
// file doesn't describe can still be stepped to.
PlayEntry PlayOrder::FromTune(uint32_t tune, uint8_t song) const {
  PlayEntry entry;
  entry.tune = tune;
  entry.song = song;
  if (tune < tunes_.size() && song < tunes_[tune].info.songs.size()) {
    const SongInfo& info = tunes_[tune].info.songs[song];
    entry.title = info.name;
    entry.length_ms = info.length_ms;
    entry.fade_ms = info.fade_ms;
    entry.sound_effect = info.sound_effect;
  }
  return entry;
}

// Without a playlist this is the count the file states, which may be 0 and doesn't limit Step or
// At.
uint32_t PlayOrder::size() const {
  if (playlist_) return static_cast<uint32_t>(entries_.size());
  return tunes_.empty() ? 0 : tunes_[0].info.song_count;
}

// A playlist must have at least one entry here, because the position wraps by its size: with 12
// entries, position 14 reads entry 2. Without one, the position is cut to 8 bits.
PlayEntry PlayOrder::At(uint32_t position) const {
  if (playlist_) return entries_[position % entries_.size()];
  return FromTune(0, static_cast<uint8_t>(position));
}

uint32_t PlayOrder::Step(uint32_t position, PlayerKey key) const {
  if (key != PlayerKey::kPreviousSong && key != PlayerKey::kNextSong) return position;
  bool next = key == PlayerKey::kNextSong;
  // Plain songs stop at 0 and 255, the range of an 8-bit song number, instead of wrapping or
  // stopping at the file's count.
  if (!playlist_) {
    if (!next) return position > 0 ? position - 1 : 0;
    return position < 255 ? position + 1 : 255;
  }
  const uint32_t count = static_cast<uint32_t>(entries_.size());
  // Adding count before subtracting keeps the unsigned value from going below zero: with 5
  // entries, previous from 0 gives (0 + 5 - 1) % 5 = 4.
  return next ? (position + 1) % count : (position + count - 1) % count;
}

uint32_t PlayOrder::First() const {
  if (playlist_ || tunes_.empty()) return 0;
  return tunes_[0].info.starting_song;
}

std::vector<uint32_t> PlayOrder::All(bool sound_effects) const {
  std::vector<uint32_t> positions;
  for (uint32_t p = 0; p < size(); ++p) {
    if (sound_effects || !At(p).sound_effect) positions.push_back(p);
  }
  return positions;
}

// track counts from 1 and must not be 0, which would wrap in the subtraction below. An error rules
// the choice out, while a warning leaves it playable.
PlayOrder::TrackChoice PlayOrder::ChooseTrack(uint32_t track, const std::string& path) const {
  TrackChoice choice;
  const uint32_t count = size();
  if (is_playlist() && track > count) {
    choice.error = "the playlist of " + path + " has " + std::to_string(count) + " entries; there is no entry " +
                   std::to_string(track);
  } else if (!is_playlist() && track > 256) {
    choice.error = "a tune without a playlist has songs 1 to 256; there is no song " + std::to_string(track);
  } else if (!is_playlist() && count != 0 && track > count) {
    // A count of 0 gives nothing to compare with, so it brings no warning.
    choice.warning = "song " + std::to_string(track) + " is past the " + std::to_string(count) +
                     " songs the file names; playing it all the same";
  }
  // Set even when there is an error, so callers must check error before using it.
  choice.position = track - 1;
  return choice;
}

// order and warnings are replaced only once loading succeeds; on failure both keep what they held.
// use_playlist has no effect on a playlist file.
bool LoadPlayOrder(const std::string& path, bool use_playlist, PlayOrder& order,
                   std::vector<std::string>& warnings, std::string& error, SoundRules rules) {
  if (IsPlaylistPath(path)) {
    LoadedPlaylist playlist;
    if (!LoadPlaylistFile(path, playlist, error, rules)) return false;
    // Copied out before the playlist is moved into the order.
    warnings = playlist.warnings;
    order = PlayOrder::ForPlaylist(std::move(playlist));
    return true;
  }
  LoadedTune tune;
  if (!LoadTuneFile(path, tune, error, rules)) return false;
  warnings.clear();
  for (const std::string& w : tune.info.warnings) warnings.push_back(path + " " + w);
  order = PlayOrder::ForTune(std::move(tune), use_playlist);
  return true;
}

}  // namespace chiptape
