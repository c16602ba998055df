// Font lookup through fontconfig and text rendering with SDL_ttf. Titles
// from rips are often Japanese, which the text face lacks; such characters
// are drawn from the fallback face, aligned on the text face's baseline.
#include "player/fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace chiptape {

namespace {

// The file fontconfig matches for pattern; with needed != 0 only if the
// match has that character.
std::string MatchFontFile(const char* pattern_text, FcChar32 needed) {
  std::string file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text));
  if (pattern == nullptr) return file;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (match != nullptr) {
    FcChar8* path = nullptr;
    FcCharSet* charset = nullptr;
    bool has = needed == 0 || (FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch &&
                               FcCharSetHasChar(charset, needed));
    if (has && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
      file = reinterpret_cast<const char*>(path);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

// The next character of UTF-8 text at i (moved past it); U+FFFD for a byte
// that starts no sequence.
uint32_t NextCharacter(const std::string& text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i);
  int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || i + length > text.size()) {
    ++i;
    return 0xFFFD;
  }
  uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) c = (c << 6) | (byte(i + k) & 0x3F);
  i += length;
  return c;
}

bool Provides(TTF_Font* font, uint32_t c) {
  return font != nullptr && c <= 0xFFFF && TTF_GlyphIsProvided(font, static_cast<Uint16>(c)) != 0;
}

}  // namespace

FontFiles FindFontFiles() {
  FontFiles files;
  if (FcInit() == FcFalse) return files;
  files.text = MatchFontFile("DejaVu Sans", 0);
  // Hiragana A: a face that has it has the kana and, in practice, the kanji.
  files.fallback = MatchFontFile("sans-serif:lang=ja", 0x3042);
  return files;
}

FontPair::~FontPair() {
  if (text_ != nullptr) TTF_CloseFont(text_);
  if (fallback_ != nullptr) TTF_CloseFont(fallback_);
}

void FontPair::Open(const std::string& text_file, const std::string& fallback_file, int size) {
  if (!text_file.empty()) text_ = TTF_OpenFont(text_file.c_str(), size);
  if (!fallback_file.empty() && fallback_file != text_file) {
    fallback_ = TTF_OpenFont(fallback_file.c_str(), size);
  }
}

int FontPair::height() const {
  if (text_ != nullptr) return TTF_FontHeight(text_);
  return fallback_ != nullptr ? TTF_FontHeight(fallback_) : 0;
}

TextLine::~TextLine() { Clear(); }

void TextLine::Clear() {
  for (Piece& piece : pieces_) SDL_FreeSurface(piece.surface);
  pieces_.clear();
  width_ = 0;
}

void TextLine::Set(const FontPair& fonts, const std::string& text, SDL_Color color) {
  if (set_ && text == text_ && color.r == color_.r && color.g == color_.g && color.b == color_.b) return;
  Clear();
  set_ = true;
  text_ = text;
  color_ = color;
  TTF_Font* base = fonts.text() != nullptr ? fonts.text() : fonts.fallback();
  if (base == nullptr) return;
  const int baseline = TTF_FontAscent(base);
  // The text face unless only the fallback has the character.
  auto face_for = [&](uint32_t c) {
    return Provides(fonts.text(), c) || !Provides(fonts.fallback(), c) ? base : fonts.fallback();
  };
  // Stretches of characters that one face draws, each rendered on its own.
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    TTF_Font* face = face_for(NextCharacter(text, i));
    for (size_t next = i; next < text.size() && face_for(NextCharacter(text, next)) == face;) i = next;
    const std::string stretch = text.substr(start, i - start);
    SDL_Surface* surface = TTF_RenderUTF8_Blended(face, stretch.c_str(), color);
    if (surface == nullptr) continue;
    pieces_.push_back(Piece{surface, width_, baseline - TTF_FontAscent(face)});
    width_ += surface->w;
  }
}

void TextLine::Draw(SDL_Surface* target, int x, int y, int max_width) const {
  for (const Piece& piece : pieces_) {
    const int room = max_width - piece.x;
    if (room <= 0) break;
    SDL_Rect source{0, 0, static_cast<Uint16>(std::min(room, piece.surface->w)),
                    static_cast<Uint16>(piece.surface->h)};
    SDL_Rect at{static_cast<Sint16>(x + piece.x), static_cast<Sint16>(y + piece.y), 0, 0};
    SDL_BlitSurface(piece.surface, &source, target, &at);
  }
}

}  // namespace chiptape
