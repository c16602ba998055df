// The player's side of the length search.
#include "length/song_watch.h"

#include <algorithm>

#include "length/length_pass.h"
#include "length/machine_view.h"
#include "nsf/memory_bus.h"
#include "nsf/tune_driver.h"

uint64_t MillisecondsToFrames(int64_t ms) {
  if (ms <= 0) return 0;
  const uint64_t thousandths = static_cast<uint64_t>(ms) * kOutputRate;
  return thousandths / 1000 + (thousandths % 1000 >= 500);
}

SongWatch::SongWatch(const LengthRules& rules, uint64_t fade_frames, const PlayPeriod& period)
    : rules_(rules), default_fade_frames_(fade_frames), fade_frames_(fade_frames), period_(period), search_(rules) {}

void SongWatch::Begin(std::optional<uint64_t> known_music_frames, std::optional<uint64_t> known_fade_frames) {
  search_ = LengthSearch(rules_);
  fade_frames_ = known_fade_frames.value_or(default_fade_frames_);
  end_.reset();
  TakeWriteHash();  // init's writes belong to the view after it
  if (known_music_frames) {
    // A song given no time at all still ends (a song end of 0 means none).
    end_ = SongEnd{std::max<uint64_t>(*known_music_frames + fade_frames_, 1), fade_frames_};
    return;
  }
  Observe(0);
}

void SongWatch::AfterPlay(uint64_t song_frame) {
  if (!end_) Observe(song_frame);
}

void SongWatch::Observe(uint64_t song_frame) {
  if (!search_.Observe(ViewMachine(song_frame)) && search_.wants_lookahead()) {
    uint64_t calls = 0;
    while (FrameOfPlayCall(period_, calls + 1) <= song_frame) ++calls;
    search_.ResolveSilence(StaysSilent(period_, calls, song_frame));
  }
  if (search_.done()) Settle(*search_.found(), song_frame);
}

void SongWatch::Settle(const FoundLength& found, uint64_t now) {
  switch (found.rule) {
    case LengthRule::kStateLoop:
    case LengthRule::kWriteLoop: {
      // Enough passes of the loop to reach the pass under way.
      uint64_t music = found.music_frames;
      while (music < now) music += found.loop_frames;
      end_ = SongEnd{music + fade_frames_, fade_frames_};
      break;
    }
    case LengthRule::kStopped:
      end_ = SongEnd{std::max(found.music_frames, now) + fade_frames_, fade_frames_};
      break;
    case LengthRule::kSilence:
      end_ = SongEnd{std::max(found.music_frames, now), 0};
      break;
    case LengthRule::kCap:
      end_ = SongEnd{std::max(rules_.max_frames, now), std::min(fade_frames_, rules_.max_frames)};
      break;
  }
}

namespace {

// The passes' hooks are plain functions: the watch they report to.
SongWatch* Followed = nullptr;

void PassOnEnd() {
  if (Followed == nullptr || !Followed->end()) return;
  Player.song_end = Followed->end()->frame;
  Player.fade_frames = Followed->end()->fade_frames;
}

void AfterPlayCall() {
  Followed->AfterPlay(Player.song_frames);
  PassOnEnd();
}

std::optional<uint64_t> FramesOfMs(const std::optional<int64_t>& ms) {
  if (!ms) return std::nullopt;
  return MillisecondsToFrames(*ms);
}

void SongStarted() {
  if (Player.order != nullptr) {
    const PlayEntry entry = Player.order->At(Player.position);
    Followed->Begin(FramesOfMs(entry.length_ms), FramesOfMs(entry.fade_ms));
  } else {
    Followed->Begin(std::nullopt);
  }
  PassOnEnd();
}

}  // namespace

void FollowSongLengths(SongWatch* watch) {
  Followed = watch;
  Player.after_play = watch != nullptr ? AfterPlayCall : nullptr;
  Player.song_started = watch != nullptr ? SongStarted : nullptr;
  SetBusWriteHook(watch != nullptr ? HashWrite : nullptr);
  PassOnEnd();
}
