// The window's lettering: a text font and a fallback with Japanese glyphs,
// both found through fontconfig, and text drawn with each character in the
// first of the two that has it.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
#include <vector>

namespace chiptape {

// Both faces at one size. Either may be missing; text in a missing face is
// not drawn.
class FontPair {
 public:
  FontPair() = default;
  FontPair(const FontPair&) = delete;
  FontPair& operator=(const FontPair&) = delete;
  ~FontPair();
  // Opens text_file and fallback_file (either may be empty) at pixel size.
  void Open(const std::string& text_file, const std::string& fallback_file, int size);
  TTF_Font* text() const { return text_; }
  TTF_Font* fallback() const { return fallback_; }
  // The text face's line height, else the fallback's; 0 with neither.
  int height() const;

 private:
  TTF_Font* text_ = nullptr;
  TTF_Font* fallback_ = nullptr;
};

// The font files fontconfig picks: a sans text face (DejaVu Sans where it is
// installed) and one that holds Japanese kana and kanji. A name is empty
// when nothing fits.
struct FontFiles {
  std::string text;
  std::string fallback;
};
FontFiles FindFontFiles();

// One line of text rendered once and drawn as often as needed: a run of
// surfaces, one per stretch of characters that one face draws.
class TextLine {
 public:
  TextLine() = default;
  TextLine(const TextLine&) = delete;
  TextLine& operator=(const TextLine&) = delete;
  ~TextLine();
  // Renders text (UTF-8) in color unless it and the color are what this
  // line already holds.
  void Set(const FontPair& fonts, const std::string& text, SDL_Color color);
  // Draws the line with its top left at (x, y), cut off at x + max_width.
  void Draw(SDL_Surface* target, int x, int y, int max_width) const;
  int width() const { return width_; }

 private:
  struct Piece {
    SDL_Surface* surface;
    int x, y;
  };
  void Clear();
  std::string text_;
  SDL_Color color_{};
  bool set_ = false;
  std::vector<Piece> pieces_;
  int width_ = 0;
};

}  // namespace chiptape
