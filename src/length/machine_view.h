// What the length search reads from a machine after each play call: a hash
// of every part of its state the tune's later writes can follow from, and
// whether the register state leaves every voice silent.
#pragma once

#include <cstdint>

#include "length/state_hash.h"
#include "playback/machine.h"
#include "sound/voice_table.h"

namespace chiptape {

// The CPU's registers, work and extra RAM, the bank map and the sound
// registers as the tune's writes leave them. machine_view.cpp names every
// field of the machine, hashed or left out, with the reason.
Hash128 MachineStateHash(const Machine& m);

// A hash of what the voices make heard: for each voice that can sound its
// registers, for a silent one only that it is silent. Two calls with equal
// hashes sound the same notes, whatever a silent voice was left holding.
uint64_t AudibleStateHash(const SoundState& sound);

// Under the default rules, whether voice is silent by its registers: disabled, at volume 0 (the
// triangle: its note counted out, or held with a linear reload of 0), a
// pulse at period 0 (which holds a constant level), or on a slot that
// cannot play.
bool VoiceSilent(const SoundState& sound, Voice voice);

// Whether every voice is silent: by its registers under the default rules
// (VoiceSilent), by the unit's counters under the console's
// (ConsoleVoicesSilent); nothing but a constant level is added to the next
// frames.
bool AllVoicesSilent(const SoundState& sound);

// Counts the triangle's note down by frames output frames, as the triangle
// voice does while it renders them (voices.cpp); for runs of the machine
// that render nothing. LengthSearchMachine.TriangleCountsDownAsItRenders
// proves the two agree.
void CountDownTriangle(SoundState& sound, uint32_t frames);

}  // namespace chiptape
