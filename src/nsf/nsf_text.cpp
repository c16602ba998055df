// The header's text fields as safe UTF-8, and the names of the expansion chips.
#include "nsf/nsf_text.h"

#include "nsf/nsf_image.h"

namespace {

constexpr const char* kExpansionChips[8] = {
    "VRC6", "VRC7", "FDS", "MMC5", "Namco 163", "Sunsoft 5B", "VT02+", "unknown (bit 7)",
};

// The length of the well-formed UTF-8 sequence of more than one byte that
// starts at text[0] (shortest form, no surrogates, at most U+10FFFF), or 0.
int SequenceLength(const uint8_t* text, int left) {
  const uint8_t lead = text[0];
  int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (lead < 0xC2 || lead > 0xF4 || length > left) return 0;
  for (int i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0;
  }
  const uint8_t second = text[1];
  if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
  if (lead == 0xED && second >= 0xA0) return 0;  // surrogates
  if (lead == 0xF0 && second < 0x90) return 0;  // overlong
  if (lead == 0xF4 && second >= 0x90) return 0;  // past U+10FFFF
  return length;
}

}  // namespace

std::string HeaderText(const uint8_t* field) {
  int size = 0;
  while (size < kNsfTextSize && field[size] != 0) ++size;
  std::string text;
  for (int i = 0; i < size;) {
    const uint8_t c = field[i];
    if (c < 0x80) {
      text += (c >= 0x20 && c != 0x7F) ? static_cast<char>(c) : '?';
      ++i;
      continue;
    }
    const int length = SequenceLength(field + i, size - i);
    if (length == 0) {
      text += '?';
      ++i;
      continue;
    }
    text.append(reinterpret_cast<const char*>(field + i), static_cast<size_t>(length));
    i += length;
  }
  return text;
}

std::string ExpansionSoundNames(uint8_t flags) {
  std::string names;
  for (int bit = 0; bit < 8; ++bit) {
    if ((flags & (1 << bit)) == 0) continue;
    if (!names.empty()) names += ", ";
    names += kExpansionChips[bit];
  }
  return names;
}
