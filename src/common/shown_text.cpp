// The UTF-8 rule and the two ways of marking what cannot be shown.
#include "common/shown_text.h"

namespace chiptape {

// Decides from the lead byte and the bytes after it whether a whole UTF-8 character starts at a
// position, which must lie inside the text. MalformedMarked walks a text by the lengths this
// gives.
size_t Utf8CharacterLength(std::string_view text, size_t at) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  // The length is checked before any later byte is read, so a character cut off by the text's end
  // gives 0. 0xC0 and 0xC1 could only start overlong forms.
  if (lead < 0xC2 || lead > 0xF4 || length > text.size() - at) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
  }
  const unsigned char second = byte(1);
  if (lead == 0xE0 && second < 0xA0) return 0;   // overlong
  if (lead == 0xED && second >= 0xA0) return 0;  // surrogates
  if (lead == 0xF0 && second < 0x90) return 0;   // overlong
  if (lead == 0xF4 && second >= 0x90) return 0;  // past U+10FFFF
  return length;
}

std::string ControlBytesMarked(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (IsControlByte(static_cast<unsigned char>(c))) c = '?';
  }
  return out;
}

std::string MalformedMarked(std::string_view text, std::string_view mark) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t length = Utf8CharacterLength(text, i);
    if (length == 0 || (length == 1 && IsControlByte(static_cast<unsigned char>(text[i])))) {
      out += mark;
      // Stepping a single byte keeps a good character that follows a broken start: E2 41 gives one
      // mark, then "A".
      ++i;
      continue;
    }
    out.append(text, i, length);
    i += length;
  }
  return out;
}

}  // namespace chiptape
