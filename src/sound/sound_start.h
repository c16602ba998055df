// The one-time start-up of the renderer, and its reset for tests.
#pragma once

#include <string>
#include <vector>

// Prepares the renderer and loads the instrument configuration at path. What
// the configuration could not give (a missing file, a refused WAV file, ...)
// is appended to diagnostics, one line each, when diagnostics is not null.
void SoundStart(const char* path, std::vector<std::string>* diagnostics);

// Puts every part of the renderer and the instrument bank back to the
// program-start state.
void ResetSound();
