// The header's text fields, and the names of the expansion chips.
#include "nsf/nsf_text.h"

#include "common/shown_text.h"
#include "nsf/nsf_image.h"

namespace chiptape {

namespace {

constexpr const char* kExpansionChips[8] = {
    "VRC6", "VRC7", "FDS", "MMC5", "Namco 163", "Sunsoft 5B", "VT02+", "unknown (bit 7)",
};

}  // namespace

std::string_view HeaderField(const uint8_t* field) {
  size_t size = 0;
  while (size < kNsfTextSize && field[size] != 0) ++size;
  return std::string_view(reinterpret_cast<const char*>(field), size);
}

std::string HeaderText(const uint8_t* field) { return MalformedMarked(HeaderField(field), "?"); }

std::string ExpansionSoundNames(uint8_t flags) {
  std::string names;
  for (int bit = 0; bit < 8; ++bit) {
    if ((flags & (1 << bit)) == 0) continue;
    if (!names.empty()) names += ", ";
    names += kExpansionChips[bit];
  }
  return names;
}

}  // namespace chiptape
