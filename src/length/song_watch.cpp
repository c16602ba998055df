// The player's side of the length search.
#include "length/song_watch.h"

#include <algorithm>

#include "playback/play_order.h"

namespace chiptape {

SongWatch::SongWatch(const LengthRules& rules, uint64_t fade_frames)
    : rules_(rules), default_fade_frames_(fade_frames), fade_frames_(fade_frames), search_(rules) {}

void SongWatch::Begin(const Machine& m, std::optional<uint64_t> known_music_frames,
                      std::optional<uint64_t> known_fade_frames) {
  search_ = LengthSearch(rules_);
  fade_frames_ = known_fade_frames.value_or(default_fade_frames_);
  end_.reset();
  found_by_ = nullptr;
  // The writes so far (init's among them) are in no view: the player's
  // search starts from the state init left.
  hasher_.Take();
  if (known_music_frames) {
    // A song given no time at all still ends (a song end of 0 means none).
    end_ = SongEnd{std::max<uint64_t>(*known_music_frames + fade_frames_, 1), fade_frames_};
    found_by_ = "given";
    return;
  }
  Observe(m, 0);
}

void SongWatch::Watch(const Machine& m) {
  if (!end_) Observe(m, m.pass.song_frames);
}

void SongWatch::Observe(const Machine& m, uint64_t song_frame) {
  if (!search_.Observe(ViewMachine(m, hasher_, song_frame)) && search_.wants_lookahead()) {
    uint64_t calls = 0;
    while (FrameOfPlayCall(m.pass.play_period, calls + 1) <= song_frame) ++calls;
    search_.ResolveSilence(StaysSilent(m, calls, song_frame));
  }
  if (search_.done()) {
    end_ = EndOfSong(*search_.found(), rules_, fade_frames_, song_frame);
    found_by_ = FoundByName(end_->capped ? LengthRule::kCap : search_.found()->rule);
  }
}

void SongWatch::PassOnEnd(Machine& m) const {
  if (!end_) return;
  m.pass.song_end = end_->frame;
  m.pass.fade_frames = end_->fade_frames;
}

namespace {

std::optional<uint64_t> FramesOfMs(const std::optional<int64_t>& ms) {
  if (!ms) return std::nullopt;
  return MillisecondsToFrames(*ms);
}

}  // namespace

void SongWatch::SongStarted(Machine& m) {
  if (m.pass.order != nullptr) {
    const PlayEntry entry = m.pass.order->At(m.pass.position);
    Begin(m, FramesOfMs(entry.length_ms), FramesOfMs(entry.fade_ms));
  } else {
    Begin(m, std::nullopt);
  }
  PassOnEnd(m);
}

void SongWatch::AfterPlay(Machine& m) {
  Watch(m);
  PassOnEnd(m);
}

}  // namespace chiptape
