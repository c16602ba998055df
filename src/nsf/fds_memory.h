// The FDS tune's memory under the console rules: $6000-$DFFF is RAM the
// tune writes (code and data alike), filled from the image at each song's
// start, with $5FF6/$5FF7 switching 4 KB banks into $6000 and $7000 as
// copies the tune may then write over.
#pragma once

#include <cstdint>

#include "nsf/nsf_memory.h"

namespace chiptape {

// The RAM ends below $E000; $E000-$FFFF stays the image's.
constexpr uint16_t kFdsRamEnd = 0xE000;

// Copies bank (0-255) of the image into window 0 ($6000) or 1 ($7000), as
// the NSF's bank registers do for the other windows.
void SwitchFdsBank(NsfMemory& memory, uint32_t window, uint8_t bank);

// The image as a song starts: $6000-$7FFF from header bytes $76/$77 for a
// banked tune (else from the load address up, for a tune loaded below
// $8000), and $8000-$DFFF back to what the bank map shows, so that what a
// song wrote there is gone when the next one starts.
void LoadFdsImage(NsfMemory& memory);

}  // namespace chiptape
