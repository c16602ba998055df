// The renderer's command line: what to render, where to, and how.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "playback/player_key.h"

constexpr uint32_t kOutputRate = 44100;
constexpr uint64_t kDefaultLengthFrames = 150ull * kOutputRate;
// A WAV file's sizes are 32-bit: 36 header bytes plus 4 bytes a frame must
// stay below 4 GiB.
constexpr uint64_t kMaxRenderFrames = (0xFFFFFFFFull - 36) / 4;
// The most playlist entries --track can name.
constexpr uint32_t kMaxTrack = 65535;

// A key taken between blocks: once `block` blocks of 512 frames are rendered.
struct KeyPress {
  uint32_t block;
  PlayerKey key;
};

struct RenderOptions {
  std::string nsf_path;     // a tune or a playlist
  std::string config_path;  // may be empty with --info
  std::string output;       // empty: named after the NSF file; "-": standard output
  uint32_t track = 0;       // song or playlist entry, from 1; 0: where playback starts
  uint64_t frames = kDefaultLengthFrames;
  uint64_t fade_frames = 0;
  bool all = false;
  bool stems = false;
  uint8_t mute_mask = 0;    // kVoice... bits silenced in the mix
  bool smoothing = true;
  std::vector<KeyPress> keys;  // by block, several at one block in the order given
  std::string trace_path;
  bool info = false;
  bool json = false;         // --info as JSON
  bool check = false;
  std::string plot_path;    // with check: the picture of the set (.png or .svg)
  bool quiet = false;
  bool no_playlist = false;  // an NSFe's own playlist ignored
  bool sound_effects = false;  // --all renders the sound effects too
};

enum class ParseOutcome { kRun, kHelp, kVersion, kError };

struct ParseResult {
  ParseOutcome outcome = ParseOutcome::kError;
  RenderOptions options;
  std::string error;  // for kError: the reason, without the program's name
};

// args are the command-line words after the program name.
ParseResult ParseRenderOptions(const std::vector<std::string>& args);

// The --help text.
std::string RenderUsage(const char* program);

// Seconds as given on the command line, to whole frames (nearest).
uint64_t SecondsToFrames(double seconds);
