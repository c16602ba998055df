// The keys the player's main loop acts on, once: the player's event
// handling, its --help, the window's key line and the renderer's --keys all
// read this table. A new key is a row here and its case in PlayerPass.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace chiptape {

enum class PlayerKey : uint8_t {
  kNone, kEscape, kPreviousSong, kNextSong, kToggleSmoothing, kPause,
  // Mute and unmute the voice shown first, second, ... ninth; in a row, so
  // that a key's voice is its distance from kMuteVoice1.
  kMuteVoice1, kMuteVoice2, kMuteVoice3, kMuteVoice4, kMuteVoice5, kMuteVoice6, kMuteVoice7, kMuteVoice8,
  kMuteVoice9,
  kSelectNext, kSelectPrevious, kMuteSelected, kSoloSelected, kSeekBack, kSeekForward, kVolumeUp, kVolumeDown,
  kToggleRepeat, kReloadSet, kSwitchRules,
  kOther,
};

constexpr int kMuteKeys = 9;

// The voice index a mute key stands for, -1 for any other key.
constexpr int VoiceOfMuteKey(PlayerKey key) {
  const int n = static_cast<int>(key) - static_cast<int>(PlayerKey::kMuteVoice1);
  return n >= 0 && n < kMuteKeys ? n : -1;
}

// SDL 1.2's symbols for the keys that are not characters.
constexpr int32_t kSymbolTab = 9, kSymbolEscape = 27, kSymbolKeypadMinus = 269, kSymbolKeypadPlus = 270,
                  kSymbolRight = 275, kSymbolLeft = 276;

struct KeyRow {
  PlayerKey key;
  // SDL 1.2's key symbol (for a character key, its character code).
  int32_t keysym;
  // As the renderer's --keys takes it.
  const char* name;
  // Whether the renderer's --keys takes it (the keys that change what is rendered).
  bool rendered;
  // For --help; a line break continues the text on a line of its own. Empty
  // for a row that another row's help covers (another symbol of the same
  // key, or the rest of a run of keys).
  const char* help;
  // Its part of the window's key line; empty when another row's part names it.
  const char* window;
  // Only with shift held. A row without it takes the key with or without
  // shift, unless a row with it takes the shifted key.
  bool shift = false;
  // What --help shows in place of name, for a row whose help covers more keys.
  const char* help_name = nullptr;
};

inline constexpr KeyRow kKeyRows[] = {
    {PlayerKey::kPause, ' ', "space", false, "pause, and play on from where it paused", "space pause"},
    {PlayerKey::kPreviousSong, 'a', "a", true,
     "previous song (stays at the first) and restarts it; with a\n"
     "playlist the previous entry, from the first to the last",
     "a / d song"},
    {PlayerKey::kNextSong, 'd', "d", true,
     "next song (up to 256, whatever the file holds) and restarts it;\n"
     "with a playlist the next entry, from the last to the first",
     ""},
    {PlayerKey::kToggleSmoothing, 'f', "f", true, "averaging resampler off and on (on at start)", "f smoothing"},
    {PlayerKey::kSwitchRules, 'c', "c", true,
     "the other sound rules (the default ones or the console's),\n"
     "and the song again from its start under them",
     "c rules"},
    {PlayerKey::kMuteVoice1, '1', "1", true,
     "mute and unmute the first, second, ... ninth voice shown (pulse 1,\n"
     "pulse 2, triangle, noise, and DPCM under the console rules)",
     "1-9 mute", false, "1-9"},
    {PlayerKey::kMuteVoice2, '2', "2", true, "", ""},
    {PlayerKey::kMuteVoice3, '3', "3", true, "", ""},
    {PlayerKey::kMuteVoice4, '4', "4", true, "", ""},
    {PlayerKey::kMuteVoice5, '5', "5", true, "", ""},
    {PlayerKey::kMuteVoice6, '6', "6", true, "", ""},
    {PlayerKey::kMuteVoice7, '7', "7", true, "", ""},
    {PlayerKey::kMuteVoice8, '8', "8", true, "", ""},
    {PlayerKey::kMuteVoice9, '9', "9", true, "", ""},
    {PlayerKey::kSelectNext, kSymbolTab, "Tab", true, "select the next voice (the first at start)", "Tab / shift-Tab select"},
    {PlayerKey::kSelectPrevious, kSymbolTab, "shift-Tab", true, "select the previous voice", "", true},
    {PlayerKey::kMuteSelected, 'm', "m", true, "mute and unmute the selected voice", "m mute"},
    {PlayerKey::kSoloSelected, 's', "s", true,
     "hear the selected voice alone; s on it again ends the solo,\n"
     "the voices muted before it muted again",
     "s solo"},
    {PlayerKey::kSeekBack, kSymbolLeft, "Left", true,
     "5 s back in the song (the song starts again and runs ahead)", "\xE2\x86\x90 / \xE2\x86\x92 seek"},
    {PlayerKey::kSeekForward, kSymbolRight, "Right", true, "5 s on in the song", ""},
    {PlayerKey::kVolumeUp, '+', "+", false, "output volume up a step of 10 % (also = and the keypad's +)",
     "+ / - volume"},
    {PlayerKey::kVolumeUp, '=', "=", false, "", ""},
    {PlayerKey::kVolumeUp, kSymbolKeypadPlus, "keypad+", false, "", ""},
    {PlayerKey::kVolumeDown, '-', "-", false,
     "output volume down a step (also the keypad's -); only the\n"
     "device hears it: the renderer's files are the same",
     ""},
    {PlayerKey::kVolumeDown, kSymbolKeypadMinus, "keypad-", false, "", ""},
    {PlayerKey::kToggleRepeat, 'l', "l", false, "repeat the song for ever on and off (--repeat)", "l repeat"},
    {PlayerKey::kReloadSet, 'r', "r", false,
     "load the instrument set again now (it reloads by itself\nwhen its files change)",
     "r reload set"},
    {PlayerKey::kEscape, kSymbolEscape, "Escape", false, "quit; closing the window does the same", "Esc quit"},
};

// The key an SDL key symbol stands for, shift held or not: kOther for any
// key not in the table.
inline PlayerKey KeyOfSymbol(int32_t keysym, bool shift = false) {
  if (shift) {
    for (const KeyRow& row : kKeyRows) {
      if (row.keysym == keysym && row.shift) return row.key;
    }
  }
  for (const KeyRow& row : kKeyRows) {
    if (row.keysym == keysym && !row.shift) return row.key;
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

// "a, d, f, 1, ...": the keys --keys takes.
std::string RenderedKeyNames();
// The --help section's lines, "  NAME     text", each ending in a line break.
std::string KeyHelpLines();
// The window's key line in parts ("space pause", "f smoothing", ...), in the
// table's order, for the window to set out in lines.
std::vector<std::string> WindowKeyParts();

}  // namespace chiptape
