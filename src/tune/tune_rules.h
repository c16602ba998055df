// What a tune asks that only one set of sound rules can give: the default
// rules call play at their own rate and run init and play to their return,
// so an NSF2 init that never returns, a tune never called for play, IRQs and
// a region's own rate are theirs to refuse or warn about; the console rules
// play all of these. The reader records the facts; the programs ask here
// once they know the rules.
#pragma once

#include <string>
#include <vector>

#include "sound/sound_rules.h"
#include "tune/tune_info.h"
#include "tune/tune_reader.h"

namespace chiptape {

// Why the tune cannot be played under rules, fit to follow "cannot load
// FILE: "; empty when it can.
std::string RulesRefusal(const TuneInfo& info, SoundRules rules);

// What rules play differently from what the tune asks, one line each
// phrased to follow the file's name, as TuneInfo::warnings are.
std::vector<std::string> RulesWarnings(const TuneInfo& info, SoundRules rules);

// ReadTune, then the rules' refusal (when the reader had none) and warnings
// (after the reader's): a tune as the programs load it to play under rules.
TuneRead ReadTuneUnder(const std::vector<uint8_t>& bytes, SoundRules rules);

}  // namespace chiptape
