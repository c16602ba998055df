// The one rule for a song's end.
#include "playback/song_end.h"

#include <algorithm>

namespace chiptape {

uint64_t MillisecondsToFrames(int64_t ms) {
  if (ms <= 0) return 0;
  const uint64_t thousandths = static_cast<uint64_t>(ms) * kOutputRate;
  return thousandths / 1000 + (thousandths % 1000 >= 500);
}

const char* FoundByName(LengthRule rule) {
  switch (rule) {
    case LengthRule::kStateLoop:
    case LengthRule::kWriteLoop:
    case LengthRule::kStopped: return "loop";
    case LengthRule::kNearLoop: return "near loop";
    case LengthRule::kSilence: return "silence";
    case LengthRule::kCap: return "cap";
  }
  return "cap";
}

SongEnd EndOfSong(const FoundLength& found, const LengthRules& rules, uint64_t fade, uint64_t now) {
  const SongEnd cap{std::max(rules.max_frames, now), std::min(fade, rules.max_frames), true};
  SongEnd end;
  switch (found.rule) {
    case LengthRule::kStateLoop:
    case LengthRule::kWriteLoop:
    case LengthRule::kNearLoop: {
      // Enough passes of the loop to reach the pass under way.
      uint64_t music = found.music_frames;
      while (music < now) music += found.loop_frames;
      end = SongEnd{music + fade, fade};
      break;
    }
    case LengthRule::kStopped:
      end = SongEnd{std::max(found.music_frames, now) + fade, fade};
      break;
    case LengthRule::kSilence:
      // Nothing sounds after a silence: a fade would only add to it. The
      // ramp starts no earlier than now.
      end = SongEnd{std::max(found.music_frames, now + kSilenceRampFrames), kSilenceRampFrames};
      break;
    case LengthRule::kCap:
      return cap;
  }
  return end.frame > std::max(rules.max_frames, now) ? cap : end;
}

}  // namespace chiptape
