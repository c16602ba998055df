// The header's text fields, and the names of the expansion chips.
#include "nsf/nsf_text.h"

#include "chips/chip_table.h"
#include "common/shown_text.h"
#include "nsf/nsf_image.h"

namespace chiptape {

namespace {

// Bits 6 and 7 name no chip of the chip table.
constexpr const char* kOtherExpansion[2] = {"VT02+", "unknown (bit 7)"};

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
    bool chip = false;
    for (const ExpansionChipRow& row : kExpansionChips) {
      if (row.header_bit != bit) continue;
      names += row.name;
      chip = true;
    }
    if (!chip) names += bit >= 6 ? kOtherExpansion[bit - 6] : "?";
  }
  return names;
}

}  // namespace chiptape
