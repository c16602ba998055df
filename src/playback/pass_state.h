// The player's pass state: the part of a running tune's machine that says
// where the song is (which one, how far in, when play is next called, where
// it ends), and the PassObserver that follows songs as they go.
#pragma once

#include <cstdint>

#include "playback/player_choices.h"

namespace chiptape {

class PlayOrder;
struct Machine;

constexpr uint32_t kFramesPerPlay = 720;

// How often play is called: every num / den output frames. 720 frames by
// default, so that both programs match and the machine's step is whole;
// a tune's own rate (--tempo header) is rarely a whole number of frames.
struct PlayPeriod {
  uint64_t num = kFramesPerPlay;
  uint64_t den = 1;
  bool operator==(const PlayPeriod&) const = default;
};

// Told what the passes do, for following a song's length as it plays.
class PassObserver {
 public:
  // A song's init has run and returned (at the start and at every change).
  virtual void SongStarted(Machine& machine) = 0;
  // A play call has returned.
  virtual void AfterPlay(Machine& machine) = 0;

 protected:
  ~PassObserver() = default;
};

// Under the console rules, where the CPU is in time and what it runs. The
// song's time is counted in CPU cycles from its start; the CPU runs one
// instruction after another and each register write lands at its
// instruction's last cycle.
struct ConsoleClock {
  enum class Routine : uint8_t {
    kNone,           // returned to the stub: the CPU waits for the next play call
    kInit,           // the song's init
    kPlay,           // a play call
    kPlayOverInit,   // a play call interrupting an init that does not return
    kInterrupt,      // an IRQ handler entered while the CPU waited
  };
  uint64_t cpu_cycle = 0;   // where the CPU's next instruction starts
  Routine routine = Routine::kNone;
  uint8_t init_calls = 0;   // init's calls so far (an NSF2 init that does not return is called twice)
  uint8_t nsf2_flags = 0;   // the tune's NSF2 features (irq, init that does not return, no play)
  uint64_t ticks = 0;       // play calls due so far
  uint64_t next_tick = 0;   // the cycle the next one is due at (kept with ticks)
  bool tick_pending = false;  // a play call due while a routine ran
  // Where an interrupt taken while the CPU waited returns to (the stub's
  // stop), so that its end is seen.
  uint16_t waiting_pc = 0;
};

struct PassState {
  bool quit_flag = false;
  uint32_t play_timer = 0;     // since the last play call, in 1/play_period.den frames (0-719 at 720 frames)
  uint8_t current_song = 0;    // zero-based, as init receives it
  // The songs a and d step through; null: the loaded file's own songs. Not owned.
  const PlayOrder* order = nullptr;
  uint32_t position = 0;       // in the order (zero-based); without a playlist the song itself
  uint32_t tune = 0;           // the order's tune whose image is loaded
  uint64_t frames_rendered = 0;  // since start-up: the clock of traces and of block bookkeeping
  uint64_t song_frames = 0;      // rendered since the current song started
  bool paused = false;           // nothing is rendered and play is not called
  PlayPeriod play_period;
  // The play period under each set of rules (by SoundRules), for a switch.
  PlayPeriod rule_periods[2];
  // Where the song ends, in song frames (0: it plays on), and the fade over
  // the frames before that. At the first block's end past it, the next
  // song starts as after d, the file's last song followed by its first.
  uint64_t song_end = 0;
  uint64_t fade_frames = 0;
  PassObserver* observer = nullptr;  // null: none. Not owned.
  ConsoleClock console;              // under the console rules only
  PlayerChoices choices;             // the voice keys' selection and solo, and repeat
};

}  // namespace chiptape
