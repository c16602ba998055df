// The keys the player's main loop acts on, once: the player's event
// handling, its --help, the window's key line and the renderer's --keys all
// read this table. A new key is a row here and its case in PlayerPass.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace chiptape {

enum class PlayerKey : uint8_t {
  kNone, kEscape, kPreviousSong, kNextSong, kToggleSmoothing, kPause, kSwitchRules, kOther
};

struct KeyRow {
  PlayerKey key;
  // SDL 1.2's key symbol (for these keys, their character code).
  int32_t keysym;
  // As --help and the renderer's --keys name it.
  const char* name;
  // Whether the renderer's --keys takes it (the keys that change what is rendered).
  bool rendered;
  // For --help; a line break continues the text on a line of its own.
  const char* help;
  // Its part of the window's key line; empty when another row's part names it.
  const char* window;
};

inline constexpr KeyRow kKeyRows[] = {
    {PlayerKey::kPause, ' ', "space", false, "pause, and play on from where it paused", "space pause"},
    {PlayerKey::kPreviousSong, 'a', "a", true,
     "previous song (stays at the first) and restarts it; with a\n"
     "playlist the previous entry, from the first to the last",
     "a / d previous / next song"},
    {PlayerKey::kNextSong, 'd', "d", true,
     "next song (up to 256, whatever the file holds) and restarts it;\n"
     "with a playlist the next entry, from the last to the first",
     ""},
    {PlayerKey::kToggleSmoothing, 'f', "f", true, "averaging resampler off and on (on at start)", "f smoothing"},
    {PlayerKey::kSwitchRules, 'c', "c", true,
     "the other sound rules (the default ones or the console's),\n"
     "and the song again from its start under them",
     "c rules"},
    {PlayerKey::kEscape, 27, "Escape", false, "quit; closing the window does the same", "Esc quit"},
};

// The key an SDL key symbol stands for: kOther for any key not in the table.
inline PlayerKey KeyOfSymbol(int32_t keysym) {
  for (const KeyRow& row : kKeyRows) {
    if (row.keysym == keysym) return row.key;
  }
  return PlayerKey::kOther;
}

// A key --keys takes, by its name; kNone for any other name.
inline PlayerKey RenderedKeyNamed(std::string_view name) {
  for (const KeyRow& row : kKeyRows) {
    if (row.rendered && name == row.name) return row.key;
  }
  return PlayerKey::kNone;
}

// "a, d, f": the keys --keys takes.
std::string RenderedKeyNames();
// The --help section's lines, "  NAME     text", each ending in a line break.
std::string KeyHelpLines();
// The window's key line: the rows' parts three spaces apart.
std::string WindowKeyLine();

}  // namespace chiptape
