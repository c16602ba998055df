// The two sets of sound rules: the default rules (the voices follow the
// registers as written, a play call takes no time) and the console's (the
// CPU in time, the frame sequencer, envelopes, length counters, sweeps, the
// triangle's counters, the noise mode and DPCM samples, as the console does).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace chiptape {

enum class SoundRules : uint8_t { kSpec, kConsole };

// "spec" and "console", as --sound takes them.
constexpr const char* SoundRulesName(SoundRules rules) { return rules == SoundRules::kConsole ? "console" : "spec"; }

inline std::optional<SoundRules> SoundRulesNamed(std::string_view name) {
  if (name == "spec") return SoundRules::kSpec;
  if (name == "console") return SoundRules::kConsole;
  return std::nullopt;
}

// The period a pulse or triangle voice steps by under rules when a tune
// writes period: the period itself under the default rules, period + 1 under
// the console's, whose timers count period + 1.
constexpr uint32_t VoicePeriod(SoundRules rules, uint32_t period) {
  return rules == SoundRules::kConsole ? period + 1 : period;
}

}  // namespace chiptape
