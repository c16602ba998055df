// The player's window: what plays, drawn onto the SDL surface. Text is
// rendered only when it changes; meters and the oscilloscope each draw.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>

#include "player/fonts.h"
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
  SoundRules rules = SoundRules::kSpec;
  // The voices shown, as rows: voice_count indices into voices, in order.
  int voice_count = 4;
  std::array<uint8_t, kVoiceCount> rows{0, 1, 2, 3};
  std::string unplayed;                      // empty when there is nothing to name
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
  SDL_Surface* screen_ = nullptr;
  std::string set_;
  FontPair title_font_, text_font_, small_font_;
  TextLine title_, artist_, copyright_, song_, time_, state_, smoothing_, set_line_, notice_, help_;
  std::array<TextLine, kVoiceCount> voice_names_, voice_slots_;
};

}  // namespace chiptape
