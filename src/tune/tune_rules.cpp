// The refusals and warnings that hold under the default rules only.
#include "tune/tune_rules.h"

namespace chiptape {

// Without NSF2 flags there is nothing to refuse. The init bit is tested first, so a tune with bits
// 5 and 6 both set ($60) is refused for its init alone.
std::string RulesRefusal(const TuneInfo& info, SoundRules rules) {
  if (rules == SoundRules::kConsole || !info.nsf2_flags) return "";
  const uint8_t flags = *info.nsf2_flags;
  if (flags & kNsf2NonReturningInit) {
    return "it asks for an init routine that does not return (NSF2 flag bit 5), which chiptape cannot run";
  }
  if (flags & kNsf2NoPlay) {
    return "it asks that its play routine never be called (NSF2 flag bit 6), which chiptape cannot do";
  }
  return "";
}

std::vector<std::string> RulesWarnings(const TuneInfo& info, SoundRules rules) {
  std::vector<std::string> warnings;
  if (rules == SoundRules::kConsole) return warnings;
  // An IRQ request only warns, so the tune still loads.
  if (info.nsf2_flags && (*info.nsf2_flags & kNsf2Irq)) {
    warnings.push_back("uses IRQs (NSF2 flag bit 4), which chiptape does not raise; it may sound wrong");
  }
  return warnings;
}

TuneRead ReadTuneUnder(const std::vector<uint8_t>& bytes, SoundRules rules) {
  TuneRead read = ReadTune(bytes);
  if (!read.ok()) return read;
  std::string refusal = RulesRefusal(read.info, rules);
  if (!refusal.empty()) {
    // A fresh result drops the image and info already read, keeping TuneRead's promise that both
    // are unset beside a refusal.
    TuneRead refused;
    refused.refusal = std::move(refusal);
    return refused;
  }
  // The temporary vector lives until the loop ends, so its strings can be moved out.
  for (std::string& w : RulesWarnings(read.info, rules)) read.info.warnings.push_back(std::move(w));
  return read;
}

}  // namespace chiptape
