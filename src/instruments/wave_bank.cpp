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

bool IsSlotPlayable(int32_t slot) {
  if (slot < 0 || slot >= kWaveSlots) return false;
  const WaveSlot& s = WaveBank[slot];
  return s.loop_start < s.loop_end && s.loop_end <= s.frames && s.frames <= kMaxWaveFrames &&
         std::isfinite(s.freq_modifier) && s.freq_modifier > 0.0f;
}

void ResetWaveBank() {
  std::memset(WaveBank, 0, sizeof WaveBank);
  for (std::string& name : WaveSlotFileName) name.clear();
  std::memcpy(ChannelMap, kChannelMapDefaults, sizeof ChannelMap);
}
