// Starting a song and changing song, once each: a song (or playlist entry)
// on a fresh machine, for the renderer's passes, the length search and the
// player's start; and the change of song on a running machine that the keys
// a and d and a song's end make.
#pragma once

#include <cstdint>

#include "instruments/instrument_set.h"
#include "playback/machine.h"
#include "playback/play_order.h"
#include "playback/player_loop.h"

namespace chiptape {

// What a song starts with.
struct SongStart {
  const PlayOrder* order = nullptr;    // the songs; a and d step through it. Must outlive the machine's passes.
  uint32_t position = 0;               // the entry, zero-based
  const InstrumentSet* set = nullptr;  // null: a set with nothing loaded
  bool smoothing = true;               // the averaged read (the player's f)
  PlayPeriod play_period;              // how often play is called
  PlayPeriod other_play_period;        // how often under the other rules, for a switch
  uint32_t muted = 0;                  // voice bits left out of the mix
  BusWriteListener* listener = nullptr;  // sees every register write, init's included
  PassObserver* observer = nullptr;    // told once init has returned, and after each play call
  SoundRules rules = SoundRules::kSpec;  // under the console rules init runs in time with the frames
  bool no_echo = false;                 // the echo left out of the mix
};

// Makes m a fresh machine for the entry start names (its tune's image
// loaded, the sound side started for the set, the choices of start in
// place) and runs the entry's init; then tells the observer, when init
// returned. kInit when init did not return.
StuckRoutine BeginSong(Machine& m, const SongStart& start);

// The NSF2 features of the order's tune (0 when it gives none).
uint8_t Nsf2FlagsOf(const PlayOrder& order, uint32_t tune);

// The order m's a and d step through: its play order, or the loaded file's
// own songs.
const PlayOrder& SongOrderOf(const Machine& m);
// Where a song's end leads: the next song as d goes, except that a file's
// last song is followed by its first (a playlist's last entry already is).
uint32_t NextSongAfterEnd(const Machine& m);

// Moves m to the entry at position of its order as the keys a and d do: the
// entry's tune image is loaded when another one is, and its init runs from
// a cleared RAM and a reset CPU; the bank map (unless the image changed), the
// sound state, the echo, the ring and the play timer carry over. Then the
// observer is told, when init returned. kInit when it did not.
StuckRoutine ChangeSong(Machine& m, uint32_t position);

// Starts the song under way again from its start under the other set of
// rules, with that rules' play period: the voices, the echo and the play
// timer as at a song's start; the image and the ring carry over. A tune the
// other rules refuse (RulesRefusal) plays on as it was.
StuckRoutine SwitchRules(Machine& m);

}  // namespace chiptape
