// The player's main loop over the pass logic: one event a pass, the device
// paused and resumed with the pause key, the window redrawn a few dozen times
// a second, and a short sleep whenever there is nothing to do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "length/song_watch.h"
#include "playback/player_loop.h"
#include "player/meters.h"
#include "player/window_view.h"

namespace chiptape {

struct LoopFigures {
  uint64_t passes = 0;
  uint64_t longest_pass_us = 0;  // the pass logic and any drawing in it
  uint64_t longest_draw_us = 0;
};

struct LoopEnd {
  StuckRoutine stuck = StuckRoutine::kNone;
  int stop_signal = 0;  // SIGINT or SIGTERM when one ended the loop
};

class MainLoop {
 public:
  // The loop over machine m, whose sound goes through ring to the device;
  // quiet: no notice on stderr of what is not played; watch: the songs'
  // lengths, null when one song plays for ever.
  MainLoop(WindowView& view, Machine& m, OutputRing& ring, bool quiet, const SongWatch* watch)
      : view_(view), machine_(m), ring_(ring), quiet_(quiet), watch_(watch) {}
  // Gathers what the window shows, draws it, and names on stderr the sounds
  // the tune asks for that are not played, each once.
  void Draw();
  // Runs until Escape, the close box, a stop signal or a stuck routine. The
  // device must be open and running.
  LoopEnd Run();
  const LoopFigures& figures() const { return figures_; }

 private:
  void NameUnplayedSounds();
  WindowView& view_;
  Machine& machine_;
  OutputRing& ring_;
  bool quiet_;
  const SongWatch* watch_;
  VoiceMeters meters_;
  uint64_t last_draw_us_ = 0;
  bool running_ = false;  // the figures count only drawings in the loop
  bool named_ = false;  // the notice is on stderr already
  std::string unplayed_;
  LoopFigures figures_;
};

}  // namespace chiptape
