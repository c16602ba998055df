// A held note of a soundfont program, rendered through FluidSynth with its
// reverb and chorus off.
#pragma once

#include <string>

#include "sets/slot_maker.h"

namespace chiptape {

// How long the note is held. It is rendered at the output rate, so the slot
// maker takes it without resampling.
constexpr double kHeldSeconds = 1.5;

// Renders note (0-127) of program (0-127) from the soundfont at path, at
// velocity 100; drums takes the program from the drum kits (MIDI channel
// 10). Returns false with the reason in error.
bool RenderSoundfontNote(const std::string& path, int program, int note, bool drums,
                         Recording& recording, std::string& error);

}  // namespace chiptape
