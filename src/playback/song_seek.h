// Moving within a song: on, by running its machine ahead through passes
// that no device hears; back, by starting the song again as BeginSong makes
// it and running it ahead to the time, so that a seek lands on the frames a
// render from that time (the renderer's --start) begins with.
#pragma once

#include <cstdint>

#include "playback/machine.h"
#include "playback/player_loop.h"
#include "playback/song_start.h"

namespace chiptape {

// What a seek key moves by: 5 s in whole blocks of 512 frames (431 blocks,
// 5.004 s), so that the pass's blocks stay whole.
constexpr uint32_t kSeekBlocks = 431;

// The start that makes m's song afresh with the choices m plays it with
// (its order and entry, set, reading, rules and their play periods, muted
// voices, echo, listener and observer). m must have an order.
SongStart RestartOf(const Machine& m);

// Runs m's song blocks blocks on, as that many passes would with the device
// asking for each, into a ring of its own that no device plays; a pause is
// not in the way. Stops early where the song ends (the next one has then
// started). kPlay or kInit when a routine did not return.
StuckRoutine RunAhead(Machine& m, uint64_t blocks);

// A seek by blocks (of either sign) within m's song. On: RunAhead. Back: the
// song starts again (BeginSong with RestartOf, or without an order ChangeSong
// to the same entry) and runs ahead to blocks before where it was, or stays
// at its start. The pass's clock (frames_rendered) moves on by the frames
// run; the key choices, the pause and the vector path carry over.
StuckRoutine SeekSong(Machine& m, int64_t blocks);

}  // namespace chiptape
