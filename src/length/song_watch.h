// The length search for a song as it plays: fed after each play call, it
// runs a copy of the machine ahead without the voices to confirm a silence,
// and says where the song ends and how long its fade is, so that the player
// moves on where the renderer's file would have ended.
#pragma once

#include <cstdint>
#include <optional>

#include "length/length_pass.h"
#include "length/length_search.h"
#include "playback/machine.h"
#include "playback/song_end.h"

namespace chiptape {

// As a pass observer (with its listener() as the machine's bus listener),
// it makes the player's passes follow each song's length: after each play
// call it looks, and once it knows the end it sets the machine's song end
// and fade, so the pass fades the song out and starts the next; each song
// starts the watch anew, with the length and fade its play-order entry
// gives, if any.
class SongWatch : public PassObserver {
 public:
  // fade_frames: the fade after a length the tune gives or the search
  // finds (none after a silence).
  SongWatch(const LengthRules& rules, uint64_t fade_frames);

  // The bus listener the watched machine needs: it hashes the writes.
  BusWriteListener* listener() { return &hasher_; }

  // A song has started (its init has run): known_music_frames is its length
  // when the tune gives one, else the search finds it; known_fade_frames its
  // fade when the tune gives one. m is the machine, just after init.
  void Begin(const Machine& m, std::optional<uint64_t> known_music_frames,
             std::optional<uint64_t> known_fade_frames = std::nullopt);
  // After each play call, m.pass.song_frames frames into the song.
  void Watch(const Machine& m);
  // Where the song ends, once known. A loop found only once its N passes
  // are over ends after the pass under way.
  const std::optional<SongEnd>& end() const { return end_; }
  // How the end was found, as the window says it: "given" for a length the
  // tune or playlist gives, else FoundByName's (the cap's when it decided);
  // null while it is not known.
  const char* found_by() const { return found_by_; }

  void SongStarted(Machine& m) override;
  void AfterPlay(Machine& m) override;

 private:
  void Observe(const Machine& m, uint64_t song_frame);
  // The end, once known, as the machine's song end and fade.
  void PassOnEnd(Machine& m) const;

  LengthRules rules_;
  uint64_t default_fade_frames_;
  uint64_t fade_frames_;  // the song's
  WriteHasher hasher_;
  LengthSearch search_;
  std::optional<SongEnd> end_;
  const char* found_by_ = nullptr;
};

}  // namespace chiptape
