// Storage of the wave bank and the channel map, and the rule for a playable slot.
#include "instruments/wave_bank.h"

#include <cmath>
#include <cstring>

WaveSlot WaveBank[kWaveSlots];
std::string WaveSlotFileName[kWaveSlots];
// Constant-initialized from the defaults, entry by entry (a C array cannot be
// copied whole in an initializer), so the map holds them before any code runs.
static_assert(kChannelMapEntries == 7, "a new entry needs its place in the list below");
int32_t ChannelMap[kChannelMapEntries] = {
    kChannelMapDefaults[Square0],  kChannelMapDefaults[Square1], kChannelMapDefaults[Square2],
    kChannelMapDefaults[Square3],  kChannelMapDefaults[Triangle], kChannelMapDefaults[Noise],
    kChannelMapDefaults[NoiseRandom]};

namespace {

// The last revision given to a sound. It only grows (a reset of the bank
// leaves it), so no revision is ever given twice.
uint64_t LastSampleRevision;

}  // namespace

void WriteSample(WaveSlot& slot, uint32_t index, uint16_t stored) {
  slot.samples.values_[index] = stored;
  slot.samples.revision_ = ++LastSampleRevision;
}

SlotFault FindSlotFault(int32_t slot) {
  if (slot < 0 || slot >= kWaveSlots) return SlotFault::kNotASlot;
  const WaveSlot& s = WaveBank[slot];
  if (s.frames == 0) return SlotFault::kNoSound;
  if (s.frames > kMaxWaveFrames) return SlotFault::kTooLong;
  if (s.loop_end > s.frames) return SlotFault::kLoopPastTheEnd;
  if (s.loop_start >= s.loop_end) return SlotFault::kEmptyLoop;
  if (!std::isfinite(s.freq_modifier) || !(s.freq_modifier > 0.0f)) return SlotFault::kBadFreqModifier;
  return SlotFault::kNone;
}

bool IsSlotPlayable(int32_t slot) { return FindSlotFault(slot) == SlotFault::kNone; }

const char* SlotFaultText(SlotFault fault) {
  switch (fault) {
    case SlotFault::kNone: return "playable";
    case SlotFault::kNotASlot: return "not a slot 0-7";
    case SlotFault::kNoSound: return "it holds no sound";
    case SlotFault::kTooLong: return "it holds more frames than a slot can";
    case SlotFault::kLoopPastTheEnd: return "its loop ends past its last frame";
    case SlotFault::kEmptyLoop: return "its loop is empty (loop_start is not before loop_end)";
    case SlotFault::kBadFreqModifier: return "its freq_modifier is not a positive number";
  }
  return "";
}

void ResetWaveBank() {
  std::memset(WaveBank, 0, sizeof WaveBank);
  for (std::string& name : WaveSlotFileName) name.clear();
  std::memcpy(ChannelMap, kChannelMapDefaults, sizeof ChannelMap);
}
