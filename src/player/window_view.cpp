// Draws the window from a WindowContent: the header's words, the song row,
// the choices row, one row per voice with its meter, the oscilloscope, the
// notice and the key help.
#include "player/window_view.h"

#include <algorithm>

#include "playback/player_key.h"
#include "player/window_layout.h"

namespace chiptape {

namespace {

using namespace layout;

// Each Draw repaints the whole surface from one WindowContent: it first fits the window's height
// to the voice rows, then draws the header, the voices, the oscilloscope and the notice, and flips
// at the end. Everything below the voice rows is moved down by the height the surface really
// gained. Open must come before Draw, since it supplies the surface, the fonts and the key help's
// line breaks. The TextLine members carry rendered text from one drawing to the next, while the
// fills and traces are made anew.
constexpr SDL_Color kBright{235, 235, 225, 0}, kText{190, 195, 200, 0}, kDim{120, 128, 138, 0},
    kWarning{240, 170, 60, 0};
constexpr Uint8 kBackground[3] = {22, 26, 32};
constexpr SDL_Color kSolo{120, 220, 150, 0};
constexpr Uint8 kSelectedRow[3] = {34, 40, 50};
constexpr Uint8 kMeterTrack[3] = {40, 46, 56}, kMeterBar[3] = {90, 200, 120}, kMutedBar[3] = {88, 94, 104};
constexpr Uint8 kScopeBack[3] = {14, 17, 22}, kScopeAxis[3] = {40, 46, 56};
constexpr Uint8 kScopeLeft[3] = {90, 170, 240}, kScopeRight[3] = {240, 120, 140};

// The value holds only for the pixel format of this surface, so colours are mapped again on each
// drawing rather than kept, as a resize may replace the surface.
Uint32 Color(SDL_Surface* s, const Uint8 (&rgb)[3]) { return SDL_MapRGB(s->format, rgb[0], rgb[1], rgb[2]); }

void Fill(SDL_Surface* s, int x, int y, int w, int h, Uint32 color) {
  // SDL 1.2 rectangles have 16-bit fields, and braces refuse an implicit narrowing, hence the
  // casts. The rectangle is a local because SDL_FillRect may write the clipped area back into it.
  SDL_Rect r{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
  SDL_FillRect(s, &r, color);
}

// One side of the mix as a trace: a column per pixel from the previous
// point to this one, so steep waves stay joined.
void DrawTrace(SDL_Surface* s, const StereoFrame* frames, bool right, Uint32 color, int scope_y) {
  const int width = kTextWidth, mid = scope_y + kScopeHeight / 2, half = kScopeHeight / 2 - 1;
  // The trace starts from the axis, so the first column joins the axis to the first point.
  int previous = mid;
  for (int x = 0; x < width; ++x) {
    // Multiplying before dividing spreads the block over all 608 columns, and the last column,
    // 607, still gives an index below kBlockFrames.
    const StereoFrame& f = frames[static_cast<uint32_t>(x) * kBlockFrames / width];
    const int value = right ? f.right : f.left;
    // Positive samples go up, as y grows downwards. With half at 39, a sample of 16384 lands 19
    // pixels above the axis and -32768 lands 39 below it, on the last row of the 80-pixel scope.
    const int y = mid - value * half / 32768;
    const int top = std::min(previous, y), bottom = std::max(previous, y);
    Fill(s, kMargin + x, top, 1, bottom - top + 1, color);
    previous = y;
  }
}

std::string SlotText(const VoiceShown& voice, const char* state) {
  // Tested first, because kOwnWave is a marker in the slot field and not a number to print.
  if (voice.slot == kOwnWave) return std::string(state) + "the tune's own wave";
  std::string text = std::string(state) + "slot " + std::to_string(voice.slot);
  if (!voice.file.empty()) text += "  " + voice.file;
  if (!voice.playable) text += "  (silent)";
  return text;
}

// The key table's parts set out in lines that fit the text width, as many
// to a line as fit; the last line takes what is left.
template <size_t kLines>
std::array<std::string, kLines> KeyLines(TTF_Font* font) {
  std::array<std::string, kLines> lines;
  size_t line = 0;
  for (const std::string& part : WindowKeyParts()) {
    const std::string longer = lines[line].empty() ? part : lines[line] + "   " + part;
    int width = 0, height = 0;
    // Without a font the width stays 0, so every part ends up on the first line.
    if (font != nullptr) TTF_SizeUTF8(font, longer.c_str(), &width, &height);
    // A part too wide by itself stays on its empty line, as moving it on would gain nothing. The
    // last test keeps the index inside the array, so the final line may run over the width.
    if (width > kTextWidth && !lines[line].empty() && line + 1 < kLines) {
      lines[++line] = part;
    } else {
      lines[line] = longer;
    }
  }
  return lines;
}

std::string ChoicesText(const WindowContent& c) {
  std::string text = c.smoothing ? "smoothing on" : "smoothing off";
  text += c.rules == SoundRules::kConsole ? ", console rules" : ", default rules";
  if (c.repeat) text += ", repeat";
  return text;
}

}  // namespace

bool WindowView::Open(SDL_Surface* screen) {
  screen_ = screen;
  // Initialises SDL_ttf only when nobody has yet; the fonts below can't be opened before that.
  if (TTF_WasInit() == 0 && TTF_Init() != 0) return false;
  const FontFiles files = FindFontFiles();
  title_font_.Open(files.text, files.fallback, kTitleFontSize);
  text_font_.Open(files.text, files.fallback, kTextFontSize);
  small_font_.Open(files.text, files.fallback, kSmallFontSize);
  // Has to follow the opening of the small font, whose widths decide where the lines break. The
  // breaks are worked out once and reused by each drawing.
  help_text_ = KeyLines<kHelpLines>(small_font_.text());
  // Only the text font decides the result; a title or small font that failed to open does not make
  // it false.
  return text_font_.height() > 0;
}

void WindowView::ShowSet(const std::string& set) {
  // "sets/warm.cfg" is shown as "set warm.cfg"; a name without a slash is shown whole.
  const size_t slash = set.rfind('/');
  set_ = "set " + (slash == std::string::npos ? set : set.substr(slash + 1));
}

void WindowView::Draw(const WindowContent& c) {
  const int growth = WindowGrowth(c.voice_count);
  // Comparing with the surface's real height sets the mode only when the height has to change, in
  // either direction. Up to five rows keep 418 pixels; six need 6 * 20 - 112 = 8 more, so 426.
  if (screen_ != nullptr && screen_->h != kHeight + growth) {
    // SDL 1.2 makes a new surface for the new size; the old one is gone.
    SDL_Surface* grown = SDL_SetVideoMode(kWidth, kHeight + growth, 32, SDL_SWSURFACE);
    if (grown != nullptr) screen_ = grown;
  }
  // Read only after the resize, since an earlier copy could point to the surface that was
  // replaced.
  SDL_Surface* s = screen_;
  // Taken from the surface and not from growth, so that the scope, notice and help still fit the
  // window when the new size was refused.
  const int below = s->h - kHeight;  // what the rows moved the rest down by
  SDL_FillRect(s, nullptr, Color(s, kBackground));

  const std::string& title = c.now.title;
  title_.Set(title_font_, c.now.song_name.empty() ? title : c.now.song_name + "  -  " + title, kBright);
  title_.Draw(s, kMargin, kTitleY, kTextWidth);
  artist_.Set(text_font_, c.now.artist, kText);
  artist_.Draw(s, kMargin, kArtistY, kVolumeX - kMargin - 8);
  copyright_.Set(text_font_, c.now.copyright, kDim);
  copyright_.Draw(s, kMargin, kCopyrightY, kTextWidth);

  song_.Set(text_font_, SongLine(c.now), kBright);
  song_.Draw(s, kMargin, kSongY, kTimeX - kMargin - 8);
  time_.Set(text_font_, PlayTime(c.song_frames) + (c.length.empty() ? "" : " / " + c.length), kBright);
  time_.Draw(s, kTimeX, kSongY, kStateX - kTimeX - 8);
  state_.Set(text_font_, c.paused ? "paused" : "playing", c.paused ? kWarning : kText);
  state_.Draw(s, kStateX, kSongY, kWidth - kMargin - kStateX);
  // Set comes before the position is worked out, because that depends on the width of the new
  // text.
  volume_.Set(text_font_, "vol " + std::to_string(c.volume) + "%", c.volume == kFullVolume ? kDim : kText);
  // Against the right margin, so that "vol 100%" fits however wide the font is.
  const int volume_x = std::max(kVolumeX, kWidth - kMargin - volume_.width());
  volume_.Draw(s, volume_x, kArtistY, kWidth - kMargin - volume_x);
  smoothing_.Set(text_font_, ChoicesText(c), kDim);
  smoothing_.Draw(s, kMargin, kSmoothingY, kTimeX - kMargin - 8);
  set_line_.Set(text_font_, c.set_loaded.empty() ? set_ : set_ + ", " + c.set_loaded, kDim);
  set_line_.Draw(s, kTimeX, kSmoothingY, kWidth - kMargin - kTimeX);

  DrawVoices(c, below);

  const int scope_y = kScopeY + below;
  Fill(s, kMargin, scope_y, kTextWidth, kScopeHeight, Color(s, kScopeBack));
  Fill(s, kMargin, scope_y + kScopeHeight / 2, kTextWidth, 1, Color(s, kScopeAxis));
  if (c.scope != nullptr) {
    // The right side is drawn second and covers the left where they cross.
    DrawTrace(s, c.scope, false, Color(s, kScopeLeft), scope_y);
    DrawTrace(s, c.scope, true, Color(s, kScopeRight), scope_y);
  }

  // A set that was not taken comes first: it is what the user is editing.
  std::string notice = c.set_problem.empty() ? "" : "set not reloaded: " + c.set_problem;
  // Both notices can stand on the one line, three spaces apart, with the set's problem in front.
  if (!c.unplayed.empty()) notice += (notice.empty() ? "" : "   ") + ("not played: " + c.unplayed);
  notice_.Set(small_font_, notice, kWarning);
  notice_.Draw(s, kMargin, kNoticeY + below, kTextWidth);
  for (int line = 0; line < kHelpLines; ++line) {
    help_[line].Set(small_font_, help_text_[line], kDim);
    help_[line].Draw(s, kMargin, kHelpY + below + line * kHelpLine, kTextWidth);
  }
  SDL_Flip(s);
}

void WindowView::DrawVoices(const WindowContent& c, int below) {
  SDL_Surface* s = screen_;
  const Uint32 track = Color(s, kMeterTrack), bar = Color(s, kMeterBar), muted_bar = Color(s, kMutedBar);
  // A window that could not grow shares the room among the rows after all.
  const int row_height = below >= WindowGrowth(c.voice_count) ? VoiceRowHeight(c.voice_count)
                                                              : kVoiceRoom / std::max(c.voice_count, 1);
  // The bar keeps 3 pixels clear above and below: a 20-pixel row has the full 14, while an
  // 18-pixel row, six sharing the 112-pixel room, has 12.
  const int meter_height = std::min(kMeterHeight, row_height - 2 * kMeterY);
  // Looking at the last row alone is enough only while rows lists the console's voices before
  // those of the chips.
  const bool chip_rows = c.voice_count > 0 && c.rows[c.voice_count - 1] >= kConsoleVoiceCount;
  const int slot_x = chip_rows ? kWideSlotX : kSlotX;
  for (int r = 0; r < c.voice_count; ++r) {
    const int y = kVoiceY + r * row_height, v = c.rows[r];
    // The shift binds tighter than the mask, so this picks bit v. A solo of -1 matches no voice.
    const bool muted = (c.muted >> v & 1) != 0, solo = c.solo == v;
    // Drawn before the row's text and meter, which would otherwise be painted over.
    if (v == c.selected) Fill(s, kMargin / 2, y - 4, kWidth - kMargin, row_height - 2, Color(s, kSelectedRow));
    // Text is cached by row r but looked up by voice v, so a row that passes to another voice gets
    // that voice's name at the next Set.
    voice_names_[r].Set(text_font_, c.voices[v].name, muted ? kDim : v == c.selected ? kBright : kText);
    voice_names_[r].Draw(s, kMargin, y, slot_x - kMargin - 8);
    // Solo wins over muted in the words and their colour, though the name and the bar still follow
    // the mute bit.
    voice_slots_[r].Set(small_font_, SlotText(c.voices[v], solo ? "solo   " : muted ? "muted   " : ""),
                        solo ? kSolo : muted ? kWarning : kDim);
    voice_slots_[r].Draw(s, slot_x, y + 2, kMeterX - slot_x - 12);
    Fill(s, kMeterX, y + kMeterY, kMeterWidth, meter_height, track);
    // Clamping keeps the bar within its track: a level of 0.5 lights 142 of the 284 pixels.
    const int lit = static_cast<int>(std::clamp(c.levels[v], 0.0f, 1.0f) * kMeterWidth);
    if (lit > 0) Fill(s, kMeterX, y + kMeterY, lit, meter_height, muted ? muted_bar : bar);
  }
}

}  // namespace chiptape
