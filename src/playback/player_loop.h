// What one pass of the player's main loop does, apart from SDL, so that the
// player, the renderer and the tests all run the same code.
#pragma once

#include <cstdint>

#include "nsf/tune_driver.h"
#include "playback/play_order.h"
#include "playback/player_key.h"

constexpr uint32_t kFramesPerPlay = 720;

// How often play is called: every num / den output frames. 720 frames by
// default, so that both programs match and the machine's step is whole;
// a tune's own rate (--tempo header) is rarely a whole number of frames.
struct PlayPeriod {
  uint64_t num = kFramesPerPlay;
  uint64_t den = 1;
  bool operator==(const PlayPeriod&) const = default;
};

// The period of a rate given in microseconds per call, in lowest terms.
PlayPeriod PlayPeriodOfMicroseconds(uint32_t microseconds);
// The rate the header asks for, in microseconds: the NTSC speed field, or
// the PAL one for a tune marked PAL only (a dual-region tune plays NTSC); a
// field of 0 stands for the console's own rate.
uint32_t HeaderPlayMicroseconds(const uint8_t* header);
// The frame after which play call `calls` (from 1) is made, counted from
// the song's start.
uint64_t FrameOfPlayCall(const PlayPeriod& period, uint64_t calls);

struct PlayerState {
  bool quit_flag;
  uint32_t play_timer;     // since the last play call, in 1/play_period.den frames (0-719 at 720 frames)
  uint8_t current_song;    // zero-based, as init receives it
  // The songs a and d step through; null: the loaded file's own songs.
  const PlayOrder* order;
  uint32_t position;       // in the order (zero-based); without a playlist the song itself
  uint32_t tune;           // the order's tune whose image is loaded
  uint8_t smoothing;       // the shell's copy of the resampling choice
  uint64_t frames_rendered;  // since start-up
  uint64_t song_frames;      // rendered since the current song started
  bool paused;               // nothing is rendered and play is not called
  PlayPeriod play_period;
  // Where the song ends, in song frames (0: it plays on), and the fade over
  // the frames before that. At the first block's end past it, the next
  // song starts as after d, the file's last song followed by its first.
  uint64_t song_end;
  uint64_t fade_frames;
  void (*after_play)();      // called after each play call that returned; null: none
  void (*song_started)();    // called after a song change's init ran; null: none
};

extern PlayerState Player;

// Frames rendered since start-up: the clock of the renderer's trace and of
// its block bookkeeping.
inline uint64_t FramesRendered() { return Player.frames_rendered; }

// Sets how often play is called from now on.
void SetPlayPeriod(const PlayPeriod& period);

// Which tune routine failed to return, if any.
enum class StuckRoutine : uint8_t { kNone, kInit, kPlay };

struct PassResult {
  uint32_t blocks;     // blocks of 512 frames rendered
  bool quit;           // the loop is over (Escape, or a stuck routine)
  StuckRoutine stuck;
};

// Sets the smoothing setting and hands it to the resampler.
void SetPlayerSmoothing(uint8_t on);
// The song the header asks to start with: header byte 7 - 1, or 0.
uint8_t StartingSong();
// Start-up after the sound side and the device: the stub addresses, the
// current song, and its init run, for the file loaded (its own songs).
StuckRoutine BeginPlayback(uint8_t song);
// Start-up's first step for a play order: loads the image of the tune that
// holds the entry at position and makes order the one a and d step through
// (it must outlive the passes).
void LoadOrderEntry(const PlayOrder& order, uint32_t position);
// BeginPlayback for the entry LoadOrderEntry loaded.
StuckRoutine BeginOrder();
// One pass: act on key (kNone when no key-down event arrived), then, unless
// paused, render one block for each block the device has finished since the
// last pass (BlocksDue), each published as soon as it is whole; tell whether
// the loop ends. A song change takes the whole pass. a and d step through the
// order (PlayOrder::Step), loading another tune's image when the entry they
// reach is in another file. kPause flips paused; the caller pauses the device
// to match.
PassResult PlayerPass(PlayerKey key);

// Back to the program-start state (this file's state only; ResetPlayback in
// playback/playback_reset.h resets every subsystem).
void ResetPlayer();
