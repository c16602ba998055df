// Lookups into the chip and voice tables, and a voice's full-scale gain.
#include "chips/chip_table.h"

#include <cmath>

namespace chiptape {

namespace {

// ChipRow indexes the chip table by the enum, and ChipVoiceRows takes each
// chip's voices as one run in Voice() order.
constexpr bool TablesInOrder() {
  for (size_t i = 0; i < std::size(kExpansionChips); ++i)
    if (static_cast<size_t>(kExpansionChips[i].chip) != i) return false;
  size_t row = 0;
  for (const ExpansionChipRow& chip : kExpansionChips)
    for (uint8_t voice = 0; voice < chip.voices; ++voice, ++row)
      if (row >= std::size(kChipVoices) || kChipVoices[row].chip != chip.chip ||
          kChipVoices[row].index != voice)
        return false;
  return row == std::size(kChipVoices);
}
static_assert(TablesInOrder());

}  // namespace

std::span<const ChipVoiceRow> ChipVoiceRows(ExpansionChip chip) {
  const ChipVoiceRow* first = std::begin(kChipVoices);
  while (first != std::end(kChipVoices) && first->chip != chip) ++first;
  const ChipVoiceRow* last = first;
  while (last != std::end(kChipVoices) && last->chip == chip) ++last;
  return {first, last};
}

double FullScaleGain(const ChipVoiceRow& voice, double chip_level_db) {
  return std::pow(10.0, chip_level_db / 20.0) * voice.full_scale;
}

}  // namespace chiptape
