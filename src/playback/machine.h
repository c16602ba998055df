// A running tune as one value: the CPU's registers, the memory its bus
// reaches (RAM, the driver stub, the NSF image and bank map, the register
// listener), the sound state (registers, voices, echo, the instrument set it
// plays), and the player's pass state. Nothing of a running tune lives
// anywhere else, so two machines run side by side and a snapshot is a copy.
// The fields are listed once more, each with whether the length search
// hashes it and why, in length/machine_view.cpp.
#pragma once

#include "cpu/m6502_registers.h"
#include "nsf/memory_bus.h"
#include "nsf/nsf_memory.h"
#include "playback/pass_state.h"
#include "sound/sound_state.h"

namespace chiptape {

struct Machine {
  M6502 cpu{};
  NsfMemory memory;
  SoundState sound;
  PassState pass;

  // The CPU's bus over this machine.
  NsfBus Bus() { return NsfBus{memory, sound}; }
};

}  // namespace chiptape
