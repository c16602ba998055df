// What every expansion chip hands a sampled voice: the region's CPU clock its
// pitch follows (the console's), and one voice's state at an instant (whether it sounds, how
// loud, how high, which note, which timbre), read from the chip's registers.
#pragma once

#include <cstdint>

#include "console/console_region.h"

namespace chiptape {

// The CPU clock the chips run from (the cartridge's copy of the console's),
// in Hz, as the console's sound rules round it.
constexpr double CpuHz(ConsoleRegion region) { return ConstantsOf(region).cpu_hz; }

// One voice of a chip as its registers leave it. Each chip's header says what
// its level and timbre count in.
struct ChipVoice {
  bool sounding = false;  // heard now: every gate the chip has is open
  uint32_t level = 0;     // loudness in the chip's own units
  // The chip's law applied to level, 0-1 of the voice's full scale; the
  // gates are sounding's business, not this.
  double amplitude = 0.0;
  double hz = 0.0;          // one cycle of the chip's natural wave
  uint32_t note_ons = 0;    // up by one at each note-on by the chip's rule (wraps)
  uint32_t timbre = 0;      // a change means "move to the slot of the new timbre"
  bool unplayable = false;  // used as a level converter, not a note: kept silent
  bool overdriven = false;  // registers beyond the voice's clean range: played at its edge

  bool operator==(const ChipVoice&) const = default;
};

}  // namespace chiptape
