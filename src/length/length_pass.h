// Finds a song's length by running its machine without the voices: the
// play calls alone, each followed by what the length search looks at. For a
// render that must know the length before it writes its first frame, and
// for --info.
#pragma once

#include <cstdint>
#include <optional>

#include "length/length_search.h"
#include "length/state_hash.h"
#include "nsf/nsf_memory.h"
#include "playback/machine.h"
#include "playback/song_start.h"

namespace chiptape {

// A bus listener that hashes the register writes of the routine under way.
class WriteHasher : public BusWriteListener {
 public:
  void OnBusWrite(uint16_t address, uint8_t value) override;
  // The hash of the writes since the last Take (or since it was made).
  Hash128 Take();

 private:
  Hasher128 writes_;
};

// What the search sees of machine m now, frame frames into the song; the
// writes are taken from hasher.
PlayCallView ViewMachine(const Machine& m, WriteHasher& hasher, uint64_t frame);

// Runs a copy of m ahead from frame (after play call `calls`) for
// kSilenceConfirmFrames without the voices; whether every voice stayed
// silent throughout. m itself is left as it was. Under the console rules the
// copy runs in time (calls is not needed) and is looked at where the console
// run tells its observer.
bool StaysSilent(const Machine& m, uint64_t calls, uint64_t frame);

struct LengthPassResult {
  std::optional<FoundLength> found;  // none when a routine did not return
  StuckRoutine stuck = StuckRoutine::kNone;
  uint64_t stuck_frame = 0;
};

// Starts the song start names on a machine of its own (its listener and
// observer replaced by the pass's), then calls play once every period, as
// the player's passes do, until the search decides, looking ahead at a
// silence as the player does. Under the console rules the machine runs in
// time instead, looked at before init and then where the console run tells
// its observer (console_pass.h); nothing is stuck there.
LengthPassResult RunLengthPass(const LengthRules& rules, const SongStart& start);

}  // namespace chiptape
