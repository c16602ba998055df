// Where the player's window puts things. The end-to-end screenshot test
// (tests/e2e/player_window_test.sh) looks at these regions by the same numbers.
#pragma once

namespace layout {

constexpr int kWidth = 640;
constexpr int kMargin = 16;
constexpr int kTextWidth = kWidth - 2 * kMargin;

constexpr int kTitleFontSize = 22, kTextFontSize = 15, kSmallFontSize = 13;

constexpr int kTitleY = 10;
// The artist's row ends where the output volume, against the right margin,
// may begin (an NSF's artist field holds 32 characters, which end well
// before it).
constexpr int kArtistY = 42, kCopyrightY = 62, kVolumeX = 536;
// The song row: "song N of M" at the margin, the time played and the song's
// length ("0:12 / 1:14 near loop") and the state beside it.
constexpr int kSongY = 90, kTimeX = 360, kStateX = 560;
// The choices row: smoothing, the rules and repeat at the margin, the set
// and when it was loaded beside them.
constexpr int kSmoothingY = 112;

// One row per voice: name, slot and file, and the level meter; the selected
// voice's row on a lighter ground. The rows share the room above the
// oscilloscope, at most kVoiceRow each; when more voices than kRowsInRoom
// play (a tune's expansion chips bring up to 24), each row takes
// kGrownVoiceRow and the window grows by what they need beyond the room,
// everything below them moving down with it.
constexpr int kVoiceY = 144, kVoiceRow = 28;
constexpr int kRowsInRoom = 5, kGrownVoiceRow = 20;
constexpr int kSlotX = 110;
// Where the slot column starts when expansion voices' longer names are shown.
constexpr int kWideSlotX = 150;
constexpr int kMeterX = 340, kMeterY = 3, kMeterWidth = kWidth - kMargin - kMeterX, kMeterHeight = 14;

// The oscilloscope of the mix, both sides over each other.
constexpr int kScopeY = 262, kScopeHeight = 80;

constexpr int kNoticeY = 350;
// The key help, in as many lines as it takes (kHelpLines at most).
constexpr int kHelpY = 374, kHelpLine = 18, kHelpLines = 2;
constexpr int kHeight = kHelpY + kHelpLines * kHelpLine + 8;

constexpr int kVoiceRoom = kScopeY - 6 - kVoiceY;
// The height of each of `rows` voice rows.
constexpr int VoiceRowHeight(int rows) {
  if (rows > kRowsInRoom) return kGrownVoiceRow;
  const int shared = kVoiceRoom / (rows > 0 ? rows : 1);
  return shared < kVoiceRow ? shared : kVoiceRow;
}
// How much taller than kHeight the window is with `rows` voice rows.
constexpr int WindowGrowth(int rows) { return rows > kRowsInRoom ? rows * kGrownVoiceRow - kVoiceRoom : 0; }

}  // namespace layout
