// The player's main loop over the pass logic: one event a pass, the device
// paused and resumed with the pause key, the instrument set swapped for one
// loaded again between two passes, the window redrawn a few dozen times a
// second, and a short sleep whenever there is nothing to do.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "instruments/set_reload.h"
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
  // m plays set, which reload watches (and loads again when its files
  // change, or at r); quiet: no notice on stderr of what is not played;
  // watch: the songs' lengths, shown while the song does not repeat.
  MainLoop(WindowView& view, Machine& m, OutputRing& ring, SetReload& reload,
           std::shared_ptr<const InstrumentSet> set, bool quiet, const SongWatch* watch);
  // Gathers what the window shows, draws it, and names on stderr the sounds
  // the tune asks for that are not played, each once.
  void Draw();
  // Runs until Escape, the close box, a stop signal or a stuck routine. The
  // device must be open and running.
  LoopEnd Run();
  const LoopFigures& figures() const { return figures_; }
  // The bundled sets the player chose by the rules (no set was named): at
  // a switch of rules (c) the set of the new rules is loaded and shown,
  // sets[r] and names[r] for rules r.
  void FollowRulesWithSets(std::array<std::string, 2> sets, std::array<std::string, 2> names);

 private:
  void NameUnplayedSounds();
  // Takes a set loaded again, when a load has finished: a clean one is
  // swapped in for the next block; one with problems is said and left.
  void TakeReloadedSet();
  WindowView& view_;
  Machine& machine_;
  OutputRing& ring_;
  SetReload& reload_;
  // The set the machine plays: kept here until the machine plays another.
  std::shared_ptr<const InstrumentSet> set_;
  std::string set_loaded_, set_problem_;
  std::vector<std::string> said_;  // the problems of the last set not taken, on stderr already
  bool quiet_;
  const SongWatch* watch_;
  VoiceMeters meters_;
  uint64_t last_draw_us_ = 0;
  bool running_ = false;  // the figures count only drawings in the loop
  bool named_ = false;  // the notice is on stderr already
  std::string unplayed_;
  LoopFigures figures_;
  // The sets by rules, when they follow the rules; empty: the set stays.
  std::array<std::string, 2> rule_sets_, rule_set_names_;
};

}  // namespace chiptape
