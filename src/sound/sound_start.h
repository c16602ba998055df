// The sound side's start-up, once before a song plays or renders, and the
// reset that puts it back to the program-start state.
#pragma once

#include <string>
#include <vector>

#include "instruments/instrument_config.h"

// Prepares the sound side (the ring's hand-off, the noise table, the voices
// at their sample starts) and loads the instrument configuration at path. What
// the configuration could not give (a missing file, a refused WAV file, ...)
// is appended to diagnostics, one line each, when diagnostics is not null.
// Returns whether the configuration itself could be read; the sound side is
// started either way (with no configuration every voice is silent).
ConfigFile SoundStart(const char* path, std::vector<std::string>* diagnostics);

// What a reset does with the instrument bank. Clearing its 512 KB costs a
// caller that resets for every input (a fuzzer) most of its speed, and one
// that loads the same set again (a render) nothing it needs.
enum class WaveBankReset { kClear, kKeep };

// Puts every part of the sound side back to the program-start state, and the
// instrument bank too unless bank is kKeep.
void ResetSound(WaveBankReset bank = WaveBankReset::kClear);
