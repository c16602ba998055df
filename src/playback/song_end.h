// Where a song ends and how it fades, once: from the length a tune or a
// playlist gives, or from what the length search found, for the renderer's
// files and the player's song watch alike.
#pragma once

#include <cstdint>

#include "sound/output_ring.h"

namespace chiptape {

// The fade after a song's own length when nothing else is asked for.
constexpr uint64_t kSongFadeFrames = 5 * kOutputRate;
// The ramp over the last frames of a song that ends in silence (5 ms): a
// level a voice still holds (a pulse at period 0) falls to zero without a click.
constexpr uint64_t kSilenceRampFrames = kOutputRate / 200;

// A length a tune gives in milliseconds, in frames to the nearest (0 for
// one of 0 or less).
uint64_t MillisecondsToFrames(int64_t ms);

struct LengthRules {
  uint32_t loops = 2;                         // times a found loop is played
  uint64_t silence_frames = 2 * kOutputRate;  // silence that ends a song
  uint64_t max_frames = 600 * kOutputRate;    // the cap, fade included
};

// Which rule of the length search decided, in the order they take precedence.
enum class LengthRule : uint8_t { kStateLoop, kWriteLoop, kNearLoop, kStopped, kSilence, kCap };

// How a rule's length is named where it is shown: "loop" (the state or
// write loops, or a stop), "near loop", "silence", "cap".
const char* FoundByName(LengthRule rule);

struct FoundLength {
  LengthRule rule = LengthRule::kCap;
  // The song's own length in frames: intro and the loops for a loop, up to
  // where it stopped changing, up to where the echo of its last sound has
  // died out, or the cap. A fade is added after it, except after silence;
  // for the cap it is the whole length, the fade included.
  uint64_t music_frames = 0;
  // For the loop rules: play calls before the loop starts and in one pass
  // of it, and the same in frames.
  uint64_t intro_calls = 0, loop_calls = 0;
  uint64_t intro_frames = 0, loop_frames = 0;
  // For a near loop: the share of the loop's calls that sounded alike one
  // loop later, and the share whose notes were the same.
  double alike = 0, same = 0;
};

struct SongEnd {
  uint64_t frame = 0;        // the song's last frame + 1, its fade included
  uint64_t fade_frames = 0;  // the fade over the frames before it
  bool capped = false;       // the cap decided (nothing found before it, or the end passed it)
};

// Where a song ends when the search found `found` with `now` frames of the
// song already played (0 for a song rendered from its start, which can end
// anywhere): a loop plays on to the end of the pass under way if its N
// passes are over; a stop or a loop gets `fade` after it, a silence only
// kSilenceRampFrames within it; and an end past the cap is the cap, with the
// fade inside it.
SongEnd EndOfSong(const FoundLength& found, const LengthRules& rules, uint64_t fade, uint64_t now);

}  // namespace chiptape
