// Finds a song's length by running its machine without the voices: the
// play calls alone, each followed by what the length search looks at. For a
// render that must know the length before it writes its first frame, and
// for --info.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "length/length_search.h"
#include "length/state_hash.h"
#include "nsf/tune_driver.h"
#include "playback/player_loop.h"

// The bus hook that hashes the register writes of the call under way, and
// the hash of those made since the last TakeWriteHash (or since start-up).
void HashWrite(uint16_t address, uint8_t value);
Hash128 TakeWriteHash();

// What the search sees of the machine now, frame frames into the song.
PlayCallView ViewMachine(uint64_t frame);

// Runs the machine ahead from frame (after play call `calls`) for
// kSilenceConfirmFrames without the voices and puts it back; whether every
// voice stayed silent throughout.
bool StaysSilent(const PlayPeriod& period, uint64_t calls, uint64_t frame);

struct LengthPassResult {
  std::optional<FoundLength> found;  // none when a routine did not return
  StuckRoutine stuck = StuckRoutine::kNone;
  uint64_t stuck_frame = 0;
};

// begin starts the song on a machine that is loaded and reset (its init run,
// as BeginPlayback does); the pass then calls play once every period, as the
// player's passes do, until the search decides, looking ahead at a silence
// as the player does. Leaves the machine where it
// stopped and no bus hook set.
LengthPassResult RunLengthPass(const LengthRules& rules, const PlayPeriod& period,
                               const std::function<StuckRoutine()>& begin);
