// The text of an instrument set's configuration: the rules it is tuned for,
// one wave block per slot, every key written, and a mapping block with every
// entry it gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "instruments/instrument_set.h"
#include "sound/sound_rules.h"

namespace chiptape {

struct SetSlotText {
  int slot;
  std::string file;
  uint32_t frames;
  uint32_t sample_start;
  uint32_t loop_start;
  uint32_t loop_end;
  float freq_modifier;
  int program = -1;  // the General MIDI program (0-127) the sound stands for; -1: none
};

// The shortest decimal text of a fraction that the loader turns back into
// exactly point (with FramePoint) for a sound of frames frames; point <= frames.
std::string FractionText(uint32_t point, uint32_t frames);

// The decimal text that reads back as exactly value in single precision.
std::string FloatText(float value);

// The comment line that opens the configuration of a set tuned for rules:
// none for the default rules (a set that says nothing was made for them, as
// every set was before the console rules), one naming the console rules.
std::string TunedForLine(SoundRules rules);

// The configuration: TunedForLine(rules), a "slots:" line when a slot past
// the classic eight is used, the wave blocks in the order given (a program
// line in those that name one), then the mapping block with map[entry] for
// every console entry and every expansion entry naming a slot.
std::string SetConfigText(const std::vector<SetSlotText>& slots, const int32_t (&map)[kChannelMapEntries],
                          SoundRules rules = SoundRules::kSpec);

}  // namespace chiptape
