// Where the player's window puts things. The end-to-end screenshot test
// (tests/e2e/player_window_test.sh) looks at these regions by the same numbers.
#pragma once

namespace layout {

constexpr int kWidth = 640, kHeight = 400;
constexpr int kMargin = 16;
constexpr int kTextWidth = kWidth - 2 * kMargin;

constexpr int kTitleFontSize = 22, kTextFontSize = 15, kSmallFontSize = 13;

constexpr int kTitleY = 10;
constexpr int kArtistY = 42, kCopyrightY = 62;
// The song row: "song N of M" at the margin, the time played and the song's
// length ("0:12 / 1:14 near loop") and the state beside it.
constexpr int kSongY = 90, kTimeX = 360, kStateX = 560;
constexpr int kSmoothingY = 112;

// One row per voice: name, slot and file, and the level meter.
constexpr int kVoiceY = 144, kVoiceRow = 28;
constexpr int kSlotX = 110;
constexpr int kMeterX = 340, kMeterY = 3, kMeterWidth = kWidth - kMargin - kMeterX, kMeterHeight = 14;

// The oscilloscope of the mix, both sides over each other.
constexpr int kScopeY = 262, kScopeHeight = 80;

constexpr int kNoticeY = 350;
constexpr int kHelpY = 374;

}  // namespace layout
