// Where the player's window puts things. The end-to-end screenshot test
// (tests/e2e/player_window_test.sh) looks at these regions by the same numbers.
// The voice rows are as many as the voice table holds; what lies below them
// moves down with them.
#pragma once

#include "sound/voice_table.h"

namespace layout {

constexpr int kWidth = 640;
constexpr int kMargin = 16;
constexpr int kTextWidth = kWidth - 2 * kMargin;

constexpr int kTitleFontSize = 22, kTextFontSize = 15, kSmallFontSize = 13;

constexpr int kTitleY = 10;
constexpr int kArtistY = 42, kCopyrightY = 62;
// The song row: "song N of M" at the margin, the time and the state beside it.
constexpr int kSongY = 90, kTimeX = 360, kStateX = 470;
// The choices row: smoothing, volume and repeat at the margin, the set and
// when it was loaded beside them.
constexpr int kSmoothingY = 112;

// One row per voice: name, slot and file, and the level meter; the selected
// voice's row on a lighter ground.
constexpr int kVoiceY = 144, kVoiceRow = 28;
constexpr int kSlotX = 110;
constexpr int kMeterX = 340, kMeterY = 3, kMeterWidth = kWidth - kMargin - kMeterX, kMeterHeight = 14;

// The oscilloscope of the mix, both sides over each other.
constexpr int kScopeY = kVoiceY + chiptape::kVoiceCount * kVoiceRow + 6, kScopeHeight = 80;

constexpr int kNoticeY = kScopeY + kScopeHeight + 8;
// The key help, in as many lines as it takes (kHelpLines at most).
constexpr int kHelpY = kNoticeY + 24, kHelpLine = 18, kHelpLines = 2;
constexpr int kHeight = kHelpY + kHelpLines * kHelpLine + 8;

}  // namespace layout
