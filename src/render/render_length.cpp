// The order of lengths, and what each rule leaves for the fade.
#include "render/render_length.h"

#include <algorithm>
#include <cstdio>

#include "playback/song_end.h"
#include "sound/output_ring.h"

namespace chiptape {

// Settles how many frames a song's render lasts and puts that decision into words. ChooseLength
// tries the command line, then the given length, then the search, and records in SongLength which
// one won along with what the search found. DescribeLength turns that record into one report line,
// taking its times from FormatFrames and its wording from LengthSourceName and DescribeFound.
// RulesOf also feeds EndOfSong here, so the end is worked out under the limits the options set.
const char* LengthSourceName(LengthSource source) {
  switch (source) {
    case LengthSource::kGiven: return "given";
    case LengthSource::kFile: return "file";
    case LengthSource::kPlaylist: return "playlist";
    case LengthSource::kLoop: return FoundByName(LengthRule::kStateLoop);
    case LengthSource::kNearLoop: return FoundByName(LengthRule::kNearLoop);
    case LengthSource::kSilence: return FoundByName(LengthRule::kSilence);
    case LengthSource::kCap: return FoundByName(LengthRule::kCap);
  }
  return "given";
}

const char* LengthRuleName(LengthRule rule) {
  switch (rule) {
    case LengthRule::kStateLoop: return "state loop";
    case LengthRule::kWriteLoop: return "write loop";
    case LengthRule::kNearLoop: return "near loop";
    case LengthRule::kStopped: return "stopped";
    case LengthRule::kSilence: return "silence";
    case LengthRule::kCap: return "cap";
  }
  return "cap";
}

LengthRules RulesOf(const RenderOptions& o) {
  LengthRules rules;
  rules.loops = o.loops;
  rules.silence_frames = o.silence_frames;
  rules.max_frames = o.max_frames;
  return rules;
}

SongLength ChooseLength(const RenderOptions& o, const GivenLength& given,
                        const std::function<LengthPassResult()>& search) {
  SongLength length;
  // The frames asked for already contain the fade, so nothing is added, and source keeps its
  // default, kGiven.
  if (o.length_given) {
    length.frames = o.frames;
    length.fade_frames = o.fade_frames;
    return length;
  }
  // The fade from the options wins over the one that came with the length, and the default applies
  // only when both are absent.
  const uint64_t fade = o.fade_given ? o.fade_frames
                        : given.fade_ms ? MillisecondsToFrames(*given.fade_ms)
                                        : kDefaultFadeFrames;
  if (given.length_ms) {
    length.source = given.source;
    length.fade_frames = fade;
    // The fade comes after the given length: 60000 ms with a 5 s fade renders 65 s. The sum is
    // held to kMaxRenderFrames, and fade_frames is not shortened with it.
    length.frames = std::min(MillisecondsToFrames(*given.length_ms) + fade, kMaxRenderFrames);
    return length;
  }
  // The search runs only when neither earlier rule returned, so found and stuck_frame stay empty
  // for lengths that were given.
  LengthPassResult pass = search();
  if (pass.stuck != StuckRoutine::kNone) length.stuck_frame = pass.stuck_frame;
  length.found = pass.found;
  // Nothing found (a routine that did not return) ends at the cap.
  const FoundLength found = pass.found.value_or(FoundLength{});
  const SongEnd end = EndOfSong(found, RulesOf(o), fade, 0);
  length.frames = end.frame;
  length.fade_frames = end.fade_frames;
  // The cap is tested first, so a loop whose end was capped is reported as the cap. Write loops
  // and stopped tunes have no source of their own and count as kLoop; DescribeFound still tells
  // them apart.
  length.source = end.capped                          ? LengthSource::kCap
                  : found.rule == LengthRule::kSilence  ? LengthSource::kSilence
                  : found.rule == LengthRule::kNearLoop ? LengthSource::kNearLoop
                                                        : LengthSource::kLoop;
  return length;
}

std::string FormatFrames(uint64_t frames) {
  // Rounds to the nearest hundredth before splitting into minutes and seconds, so a carry reaches
  // every field: at 44100 Hz, 2645999 frames give 6000 hundredths and print as "1:00.00", not
  // "0:60.00".
  const uint64_t centis = (frames * 100 + kOutputRate / 2) / kOutputRate;
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu.%02llu", static_cast<unsigned long long>(centis / 6000),
                static_cast<unsigned long long>(centis / 100 % 60), static_cast<unsigned long long>(centis % 100));
  return text;
}

std::string DescribeFound(const FoundLength& found) {
  auto loop = [&](const char* what) {
    return std::string(what) + " (intro " + std::to_string(found.intro_calls) + " play calls, " +
           FormatFrames(found.intro_frames) + "; loop " + std::to_string(found.loop_calls) + " play calls, " +
           FormatFrames(found.loop_frames) + ")";
  };
  switch (found.rule) {
    case LengthRule::kStateLoop: return loop("an exact loop in the machine's state");
    case LengthRule::kWriteLoop: return loop("a loop in the register writes");
    case LengthRule::kNearLoop: {
      char shares[96];
      std::snprintf(shares, sizeof shares, ": %.1f %% of its play calls alike one loop later, %.1f %% the same",
                    found.alike * 100, found.same * 100);
      return loop("a near loop in what is heard") + shares;
    }
    case LengthRule::kStopped:
      return "the tune stopped changing after " + std::to_string(found.intro_calls) + " play calls";
    // The time shown lies kEchoTailFrames before music_frames, which is where the silence is said
    // to begin.
    case LengthRule::kSilence: return "a silence that lasts, from " + FormatFrames(found.music_frames - kEchoTailFrames);
    case LengthRule::kCap: return "nothing before the cap";
  }
  return "";
}

std::string DescribeLength(uint32_t number, const SongLength& length) {
  std::string line = "  song " + std::to_string(number) + ": " + FormatFrames(length.frames) + ", " +
                     LengthSourceName(length.source);
  // A length that ended in silence gets no fade note, whatever fade_frames holds.
  if (length.fade_frames != 0 && length.source != LengthSource::kSilence)
    line += " (its last " + FormatFrames(length.fade_frames) + " fading out)";
  if (length.found) line += ": " + DescribeFound(*length.found);
  if (length.stuck_frame) line += "; a tune routine does not return after " + FormatFrames(*length.stuck_frame);
  return line + "\n";
}

}  // namespace chiptape
