// The keys the player's main loop acts on. The player reads them from SDL
// events; the renderer's --keys and the tests name them directly.
#pragma once

#include <cstdint>

enum class PlayerKey : uint8_t { kNone, kEscape, kPreviousSong, kNextSong, kToggleSmoothing, kPause,
                                 kOther };
