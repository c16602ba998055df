// A song under the console rules: the CPU in time beside the console's sound
// unit, play called at the tune's rate as the console's frame interrupt
// would call it (when the previous call has returned), an init that does not
// return kept running, NSF2's interrupt features, and the frames rendered
// from the unit's views as time passes.
#pragma once

#include <cstdint>

#include "playback/machine.h"
#include "sound/output_ring.h"

namespace chiptape {

// The region a header's video byte asks for: PAL for a tune marked PAL only
// (a dual-region tune plays NTSC).
ConsoleRegion RegionOfHeader(const uint8_t* header);

// The song's start under the console rules, in place of the default rules'
// init run: the unit as an NSF is loaded for the region, RAM cleared, the CPU
// reset with interrupts disabled, A the song, X the region (0 NTSC, 1 PAL),
// Y $80 for an NSF2 init that does not return; init then runs in time with
// the frames that follow.
void StartConsoleSong(Machine& m, uint8_t song, uint8_t nsf2_flags);

// Runs the CPU until `until` (CPU cycles since the song started): each
// instruction whose last cycle falls at or before it, the play calls due, the
// interrupts. The observer is told after each play call that returns, and at
// each tick of the play rate at which no call starts (play never called, or
// the last call still running), its song frame the one that hears the
// moment: FrameOfCycle of the CPU's cycle. The
// sound unit is at `until` afterwards wherever what it shows could differ
// from where it is (a sequencer clock or a sample between); else it catches
// up when next reached (CatchUpConsole).
void RunConsoleUntil(Machine& m, uint64_t until);

// Renders count frames (inside one ring block) of the song under the console
// rules into ring, from the song's next frame on: for each frame the CPU and
// the unit are run to the frame's start and the voices take the unit's views.
void RenderConsoleFrames(Machine& m, OutputRing& ring, uint32_t count);

// Whether no voice of the unit can be heard now: every voice silent by its
// counters, sweep, enables or loudness, and the DMC still.
bool ConsoleVoicesSilent(const SoundState& sound);

}  // namespace chiptape
