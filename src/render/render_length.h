// How long each render lasts: the length given on the command line, else
// the one the file or its playlist gives, else the one found by rendering.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "length/length_pass.h"
#include "render/render_options.h"

namespace chiptape {

// How the length was found, as the line for each file says it.
enum class LengthSource : uint8_t { kGiven, kFile, kPlaylist, kLoop, kNearLoop, kSilence, kCap };
const char* LengthSourceName(LengthSource source);  // "given", "file", ..., "near loop"

struct SongLength {
  uint64_t frames = 0;       // the whole render
  uint64_t fade_frames = 0;  // the fade over its last frames
  LengthSource source = LengthSource::kGiven;
  std::optional<FoundLength> found;  // what the search found
  // The search saw a routine not return this many frames in: the render
  // ends there.
  std::optional<uint64_t> stuck_frame;
};

// A length the tune file or a playlist gives, in milliseconds.
struct GivenLength {
  std::optional<int64_t> length_ms, fade_ms;
  LengthSource source = LengthSource::kFile;  // kFile or kPlaylist
};

// The search's rule as --info's JSON names it: "state loop", "write loop",
// "near loop", "stopped", "silence", "cap".
const char* LengthRuleName(LengthRule rule);

// The search's rules as the options set them.
LengthRules RulesOf(const RenderOptions& o);

// The length for one song: -l/--frames exactly; else the given length with
// its fade after it (--fade, else the given fade, else 5 s); else search()
// (a voiceless pass: RunLengthPass) decides, with the same fade after a
// loop or a stop, none after silence, and the cap holding the fade.
SongLength ChooseLength(const RenderOptions& o, const GivenLength& given,
                        const std::function<LengthPassResult()>& search);

// "1:23.45" for a number of frames.
std::string FormatFrames(uint64_t frames);
// One line for --info --length auto: "song 1: 1:14.46, loop (fade 5 s
// after): an exact loop ..."
std::string DescribeLength(uint32_t number, const SongLength& length);
// What the search found, for --info: "a loop in the machine's state (intro
// 2 play calls, loop 2160)".
std::string DescribeFound(const FoundLength& found);

}  // namespace chiptape
