// What one pass of the player's main loop does, apart from SDL, so that the
// player, the renderer and the tests all run the same code on a machine.
#pragma once

#include <cstdint>
#include <string>

#include "nsf/tune_driver.h"
#include "playback/machine.h"
#include "playback/play_order.h"
#include "playback/player_key.h"
#include "sound/output_ring.h"

namespace chiptape {

// The period of a rate given in microseconds per call, in lowest terms.
PlayPeriod PlayPeriodOfMicroseconds(uint32_t microseconds);
// The rate the header asks for, in microseconds: the NTSC speed field, or
// the PAL one for a tune marked PAL only (a dual-region tune plays NTSC); a
// field of 0 stands for the console's own rate.
uint32_t HeaderPlayMicroseconds(const uint8_t* header);
// The frame after which play call `calls` (from 1) is made, counted from
// the song's start.
uint64_t FrameOfPlayCall(const PlayPeriod& period, uint64_t calls);

// Which tune routine failed to return, if any.
enum class StuckRoutine : uint8_t { kNone, kInit, kPlay };

// "the tune's init routine did not return within 1048575 steps": what both
// programs say of a stuck routine.
std::string StuckWords(StuckRoutine routine);

struct PassResult {
  uint32_t blocks;     // blocks of 512 frames rendered
  bool quit;           // the loop is over (Escape, or a stuck routine)
  StuckRoutine stuck;
};

// The song the loaded header asks to start with: header byte 7 - 1, or 0.
uint8_t StartingSong(const Machine& m);
// The stub addresses, the current song (and position), and its init run, for
// the file loaded (its own songs); the observer is not told.
StuckRoutine BeginPlayback(Machine& m, uint8_t song);
// Loads the image of the tune that holds the entry at position and makes
// order the one a and d step through (it must outlive the passes).
void LoadOrderEntry(Machine& m, const PlayOrder& order, uint32_t position);
// BeginPlayback for the entry LoadOrderEntry loaded.
StuckRoutine BeginOrder(Machine& m);
// One pass: act on key (kNone when no key-down event arrived), then, unless
// paused, render one block into ring for each block the device has finished
// since the last pass (BlocksDue), each published as soon as it is whole;
// tell whether the loop ends. A song change takes the whole pass. a and d
// step through the order (PlayOrder::Step) with ChangeSong. kPause flips
// paused; the caller pauses the device to match. The voice keys change the
// mute bits (player_choices.h); a seek (SeekSong) takes the whole pass; the
// volume keys step the ring's volume; with repeat chosen the song's end is
// not acted on; kReloadSet is the caller's to act on.
PassResult PlayerPass(Machine& m, OutputRing& ring, PlayerKey key);

}  // namespace chiptape
