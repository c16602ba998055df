// The VRC6's registers and what each voice makes of them.
#include "chips/vrc6.h"

#include <algorithm>

namespace chiptape {

namespace {

constexpr uint8_t kEnable = 0x80;
constexpr uint8_t kDacMode = 0x80;
constexpr uint8_t kHalt = 0x01;
constexpr uint8_t kShiftBy4 = 0x02;
constexpr uint8_t kShiftBy8 = 0x04;
// Above this rate the saw's accumulator wraps and the staircase distorts.
constexpr uint32_t kCleanestSawRate = 42;

// The saw's peak on the DAC: the top 5 bits of six times the rate.
constexpr uint32_t SawPeak(uint32_t rate) { return 6 * std::min(rate, kCleanestSawRate) / 8; }
constexpr uint32_t kFullSawPeak = SawPeak(kCleanestSawRate);
// Rate 42 gives 6 * 42 = 252, the last multiple to fit in eight bits, and 252 / 8 is 31 in whole
// numbers.
static_assert(kFullSawPeak == 31);

}  // namespace

// The shift by 8 wins when both bits are set: $ABC becomes $A, or $AB under the shift by 4 alone.
uint32_t Vrc6Chip::Period(int voice) const {
  const uint32_t t = period_low[voice] | (period_high[voice] & 0x0Fu) << 8;
  if (frequency_control & kShiftBy8) return t >> 8;
  if (frequency_control & kShiftBy4) return t >> 4;
  return t;
}

bool Vrc6Chip::Sounds(int voice) const {
  if ((period_high[voice] & kEnable) == 0 || (frequency_control & kHalt)) return false;
  if (voice == kVrc6Saw) return (control[voice] & 0x3F) != 0;
  return (control[voice] & kDacMode) == 0 && (control[voice] & 0x0F) != 0;
}

void Vrc6Chip::Write(uint16_t address, uint8_t value) {
  if (!DecodesWrite(address)) return;
  std::array<bool, kVoices> sounded;
  // All voices are compared before and after, since clearing the halt bit through $9003 can start
  // several at once.
  for (int v = 0; v < kVoices; ++v) sounded[v] = Sounds(v);
  int restarted = -1;
  if (address == 0x9003) {
    frequency_control = value;
  } else {
    // The top digit picks the voice: $9000 gives 0, $A000 gives 1 and $B000 gives 2. $9003 is
    // handled above, so the default case below is only ever register 2.
    const int voice = (address >> 12) - 0x9;
    switch (address & 3) {
      case 0:
        control[voice] = value;
        break;
      case 1:
        period_low[voice] = value;
        break;
      default:
        // The enable bit's rise starts the wave from its beginning.
        if ((period_high[voice] & kEnable) == 0 && (value & kEnable)) restarted = voice;
        period_high[voice] = value;
    }
  }
  // A rise of the enable bit counts even at volume 0; raising the volume later then counts again.
  // One write adds at most one per voice.
  for (int v = 0; v < kVoices; ++v)
    if (v == restarted || (!sounded[v] && Sounds(v))) ++note_ons[v];
}

ChipVoice Vrc6Chip::Voice(int voice, ConsoleRegion region) const {
  ChipVoice out;
  if (voice < 0 || voice >= kVoices) return out;
  const bool enabled = (period_high[voice] & kEnable) && !(frequency_control & kHalt);
  out.sounding = Sounds(voice);
  out.note_ons = note_ons[voice];
  // A wave is 14 steps for the saw and 16 for a pulse, each lasting period + 1 cycles, so period 0
  // still divides by a positive number.
  const double steps = voice == kVrc6Saw ? 14.0 : 16.0;
  out.hz = CpuHz(region) / (steps * (Period(voice) + 1.0));
  if (voice == kVrc6Saw) {
    out.level = control[voice] & 0x3F;
    // The peak is a whole DAC level: rate 10 gives 60 / 8 = 7, so 7/31.
    out.amplitude = static_cast<double>(SawPeak(out.level)) / kFullSawPeak;
    out.overdriven = out.level > kCleanestSawRate;
  } else {
    out.level = control[voice] & 0x0F;
    out.amplitude = out.level / 15.0;
    out.timbre = ((control[voice] >> 4) & 7) + 1;
    // Sounds() is false in DAC mode, so this flag tells such a pulse apart from one that is
    // disabled or halted.
    out.unplayable = enabled && (control[voice] & kDacMode);
  }
  return out;
}

}  // namespace chiptape
