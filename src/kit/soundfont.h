// A held note of a soundfont program, rendered through FluidSynth with its
// reverb and chorus off.
#pragma once

#include <string>

#include "sets/slot_maker.h"

// The rate the note is rendered at, and how long it is held.
constexpr int kSoundfontRate = 44100;
constexpr double kHeldSeconds = 1.5;

// Renders note (0-127) of program (0-127) from the soundfont at path, at
// velocity 100; drums takes the program from the drum kits (MIDI channel
// 10). Returns false with the reason in error.
bool RenderSoundfontNote(const std::string& path, int program, int note, bool drums,
                         Recording& recording, std::string& error);
