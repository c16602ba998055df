// The renderer's command line: what to render, where to, and how.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "playback/player_key.h"
#include "sound/sound_rules.h"
#include "playback/song_end.h"
#include "render/output/audio_formats.h"
#include "render/output/output_names.h"

namespace chiptape {

// Lengths found by the search, and the fade after a length the file or the
// search gives: as the player has them.
constexpr uint32_t kDefaultLoops = LengthRules{}.loops;
constexpr uint64_t kDefaultSilenceFrames = LengthRules{}.silence_frames;
constexpr uint64_t kDefaultMaxLengthFrames = LengthRules{}.max_frames;
constexpr uint64_t kDefaultFadeFrames = kSongFadeFrames;
// A WAV file's sizes are 32-bit: 36 header bytes plus 4 bytes a frame must
// stay below 4 GiB.
constexpr uint64_t kMaxRenderFrames = (0xFFFFFFFFull - 36) / 4;
// The most playlist entries --track can name.

// A key taken between blocks: once `block` blocks of 512 frames are rendered.
struct KeyPress {
  uint32_t block;
  PlayerKey key;
};

struct RenderOptions {
  std::string nsf_path;     // a tune or a playlist
  std::string config_path;  // empty: none given (--info needs none); ChooseConfig fills it
  std::string set_name;     // --set; after ChooseConfig the bundled set played, empty for a given CONFIG
  std::string output;       // empty: named after the NSF file; "-": standard output
  std::optional<AudioFormat> format;  // --format; else by the output's extension, else WAV
  uint32_t track = 0;       // song or playlist entry, from 1; 0: where playback starts
  // -l or --frames: exactly frames frames, the fade (if any) inside them.
  // Otherwise (--length auto, the default) the file's or playlist's length,
  // else one found by rendering, with a fade after it.
  bool length_given = false;
  bool length_auto = false;   // --length auto said so (for --info)
  uint64_t frames = 0;
  uint64_t fade_frames = 0;
  bool fade_given = false;
  uint32_t loops = kDefaultLoops;
  uint64_t silence_frames = kDefaultSilenceFrames;
  uint64_t max_frames = kDefaultMaxLengthFrames;
  bool all = false;
  bool stems = false;
  uint32_t mute_mask = 0;   // voice bits (VoiceBit) silenced in the mix
  uint32_t solo_mask = 0;   // voice bits heard alone in the mix; 0: no --solo
  uint64_t start_frames = 0;  // --start: the song's frames before the file begins
  bool smoothing = true;
  std::vector<KeyPress> keys;  // by block, several at one block in the order given
  std::string trace_path;
  bool info = false;
  bool json = false;         // --info as JSON
  bool check = false;
  std::string plot_path;    // with check: the picture of the set (.png or .svg)
  bool quiet = false;
  bool header_tempo = false;  // --tempo header: play at the tune's own rate, not every 720 frames
  bool tempo_given = false;   // --tempo was given (else the rules' own: header under the console rules)
  SoundRules rules = SoundRules::kSpec;  // --sound
  bool no_echo = false;       // --no-echo
  uint32_t jobs = 0;        // files rendered at once by --all and --stems; 0: one per core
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

// Fills o.config_path, when the run reads a configuration and none was
// given, with the bundled set --set names or the default one (naming it in
// o.set_name). Returns "" when done, else the one line to print (status 1).
std::string ChooseConfig(RenderOptions& o);

// The --help text, with program as the name it was run by (render_usage.cpp).
std::string RenderUsage(const char* program);

// The voice bits the mix leaves out: --mute's, and every voice --solo does
// not name.
uint32_t MixMuted(const RenderOptions& o);

// The options that name the output files.
OutputNaming NamingOf(const RenderOptions& o);

// Seconds as given on the command line, to whole frames (nearest).
uint64_t SecondsToFrames(double seconds);

// Whether the tunes play at their own rate: --tempo header, or the console
// rules without --tempo.
bool PlaysAtOwnRate(const RenderOptions& o);

}  // namespace chiptape
