// The length search for a song as it plays: fed after each play call, it
// runs the machine ahead without the voices to confirm a silence, and says
// where the song ends and how long its fade is, so that the player can move
// on as the renderer's file would have ended.
#pragma once

#include <cstdint>
#include <optional>

#include "length/length_search.h"
#include "playback/player_loop.h"

// The fade after a song's own length when nothing else is asked for.
constexpr uint64_t kSongFadeFrames = 5 * kOutputRate;

// A length a tune gives in milliseconds, in frames to the nearest (0 for
// one of 0 or less).
uint64_t MillisecondsToFrames(int64_t ms);

struct SongEnd {
  uint64_t frame = 0;        // the song's last frame + 1, its fade included
  uint64_t fade_frames = 0;  // the fade over the frames before it
};

class SongWatch {
 public:
  // fade_frames: the fade after a length the tune gives or the search
  // finds (none after a silence); period: how often play is called.
  SongWatch(const LengthRules& rules, uint64_t fade_frames, const PlayPeriod& period);

  // A song has started (its init has run): known_music_frames is its length
  // when the tune gives one, else the search finds it; known_fade_frames its
  // fade when the tune gives one.
  void Begin(std::optional<uint64_t> known_music_frames, std::optional<uint64_t> known_fade_frames = std::nullopt);
  // After each play call, song_frame frames into the song. May run the
  // machine ahead and put it back.
  void AfterPlay(uint64_t song_frame);
  // Where the song ends, once known. A loop found only once its N passes
  // are over ends after the pass under way.
  const std::optional<SongEnd>& end() const { return end_; }

 private:
  void Observe(uint64_t song_frame);
  void Settle(const FoundLength& found, uint64_t now);

  LengthRules rules_;
  uint64_t default_fade_frames_;
  uint64_t fade_frames_;  // the song's
  PlayPeriod period_;
  LengthSearch search_;
  std::optional<SongEnd> end_;
};

// Makes the player's passes follow each song's length with watch: after
// each play call it looks, and once it knows the end the pass fades the
// song out and starts the next; a song change begins the watch anew, with
// the length and fade the entry of the play order gives, if any. watch must
// outlive the passes; null stops it.
void FollowSongLengths(SongWatch* watch);
