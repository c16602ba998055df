// The player's window: what plays, drawn onto the SDL surface. Text is
// rendered only when it changes; meters and the oscilloscope each draw.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>

#include "player/fonts.h"
#include "player/window_layout.h"
#include "playback/now_playing.h"
#include "sound/output_ring.h"

namespace chiptape {

// Everything one drawing shows, gathered by the entry from the machine.
struct WindowContent {
  NowPlaying now;
  std::array<VoiceShown, kVoiceCount> voices;
  std::array<float, kVoiceCount> levels{};  // 0-1, as VoiceMeters gives them
  const StereoFrame* scope = nullptr;        // kBlockFrames frames; null for none
  uint64_t song_frames = 0;
  bool paused = false;
  bool smoothing = true;
  uint32_t muted = 0;      // voice bits
  int solo = -1;           // the voice heard alone, -1 for none
  int selected = 0;        // the voice m and s act on
  uint8_t volume = kFullVolume;
  bool repeat = false;
  std::string set_loaded;  // when the set playing was loaded, "14:02:33", shown after its name
  std::string set_problem; // why the set last loaded was not taken; empty when it was
  SoundRules rules = SoundRules::kSpec;
  // The voices shown, as rows: voice_count indices into voices, in order.
  int voice_count = 4;
  std::array<uint8_t, kVoiceCount> rows{0, 1, 2, 3};
  std::string unplayed;                      // empty when there is nothing to name
  std::string length;                        // the song's whole length and how it was found; empty while unknown
};

class WindowView {
 public:
  // Opens the fonts (through fontconfig) for drawing on screen. False when
  // no font could be opened: the window then shows no text.
  bool Open(SDL_Surface* screen);
  // Names the instrument set on every drawing: a bundled set's name, or the
  // configuration given (shown by its file name).
  void ShowSet(const std::string& set);
  // Draws content and shows it, first making the window as tall as its
  // voice rows need (layout::WindowGrowth).
  void Draw(const WindowContent& content);

 private:
  // The voice rows, `below` pixels of growth under them.
  void DrawVoices(const WindowContent& content, int below);
  SDL_Surface* screen_ = nullptr;
  std::string set_;
  FontPair title_font_, text_font_, small_font_;
  TextLine title_, artist_, copyright_, song_, time_, state_, volume_, smoothing_, set_line_, notice_;
  std::array<TextLine, layout::kHelpLines> help_;
  std::array<std::string, layout::kHelpLines> help_text_;
  std::array<TextLine, kVoiceCount> voice_names_, voice_slots_;
};

}  // namespace chiptape
