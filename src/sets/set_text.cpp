// Writing the configuration so that the loader reads back exactly the points
// and freq_modifier that were meant.
#include "sets/set_text.h"

#include <algorithm>

#include <cmath>
#include <cstdio>

#include "instruments/config_numbers.h"

namespace chiptape {

std::string FloatText(float value) {
  char text[32];
  for (int digits = 6; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (ReadConfigReal(text) == value) break;
  }
  return text;
}

std::string FractionText(uint32_t point, uint32_t frames) {
  if (point == 0 || frames == 0) return "0.0";
  if (point == frames) return "1.0";
  // Any float in [point / frames, (point + 1) / frames) will do; try the short
  // texts first, rounding up so the product is not just below point.
  for (int digits = 1; digits <= 9; ++digits) {
    const double scale = std::pow(10.0, digits);
    const double up = std::ceil(static_cast<double>(point) / frames * scale) / scale;
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, up);
    if (FramePoint(frames, ReadConfigReal(text)) == point) return text;
  }
  // The float nearest the quotient, moved up until its product reaches point.
  float f = static_cast<float>(static_cast<double>(point) / frames);
  while (FramePoint(frames, f) < point) f = std::nextafter(f, 2.0f);
  return FloatText(f);
}

std::string TunedForLine(SoundRules rules) {
  if (rules == SoundRules::kSpec) return "";
  return std::string("# Tuned for --sound ") + SoundRulesName(rules) +
         ": at the console's pitch at every period under those rules.\n";
}

std::string SetConfigText(const std::vector<SetSlotText>& slots, const int32_t (&map)[kChannelMapEntries],
                          SoundRules rules) {
  std::string text = TunedForLine(rules);
  // A set reaching past the classic eight slots says how many it addresses,
  // which no classic set's text does.
  int32_t highest = 0;
  for (const SetSlotText& s : slots) highest = std::max(highest, static_cast<int32_t>(s.slot));
  for (int e = 0; e < kChannelMapEntries; ++e) highest = std::max(highest, map[e]);
  if (highest >= kClassicWaveSlots) text += "slots: " + std::to_string(highest + 1) + "\n";
  for (const SetSlotText& s : slots) {
    text += "wave " + std::to_string(s.slot) + " {\n";
    text += "    file: " + s.file + "\n";
    text += "    loopsample: 1\n";
    text += "    sample_start: " + FractionText(s.sample_start, s.frames) + "\n";
    text += "    loop_start: " + FractionText(s.loop_start, s.frames) + "\n";
    text += "    loop_end: " + FractionText(s.loop_end, s.frames) + "\n";
    text += "    freq_modifier: " + FloatText(s.freq_modifier) + "\n";
    if (s.program >= 0) text += "    program: " + std::to_string(s.program) + "\n";
    text += "}\n";
  }
  text += "mapping {\n";
  // An expansion entry naming no slot is left out: it plays its fallback.
  for (int e = 0; e < kChannelMapEntries; ++e) {
    if (e >= kConsoleMapEntries && map[e] < 0) continue;
    text += std::string("    ") + kMapEntryRows[e].name + ": " + std::to_string(map[e]) + "\n";
  }
  text += "}\n";
  return text;
}

}  // namespace chiptape
