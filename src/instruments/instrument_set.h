// An instrument set: the eight wave slots, the file each was read from, the
// channel map from the voices to the slots, and the recordings played in
// place of DPCM samples. A set is loaded once and
// then only read: every song, stem and thread that plays it shares it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "instruments/dpcm_recording.h"
#include "instruments/slot_sums.h"
#include "instruments/wave_bank.h"

namespace chiptape {

enum class ChannelMapEntry : int {
  kSquare0 = 0,
  kSquare1,
  kSquare2,
  kSquare3,
  kTriangle,
  kNoise,
  kNoiseRandom,
};
constexpr int kChannelMapEntries = 7;

// In ChannelMapEntry order: the slot each entry names in a new set, and the
// entry's name (the configuration's key is the name with a colon after it).
constexpr int32_t kChannelMapDefaults[kChannelMapEntries] = {1, 0, 2, 0, 3, 4, 4};
constexpr const char* kChannelMapEntryNames[kChannelMapEntries] = {
    "Square0", "Square1", "Square2", "Square3", "Triangle", "Noise", "NoiseRandom"};

constexpr int EntryIndex(ChannelMapEntry entry) { return static_cast<int>(entry); }
constexpr const char* EntryName(ChannelMapEntry entry) { return kChannelMapEntryNames[EntryIndex(entry)]; }
// The entry a pulse voice at duty (0-3) plays.
constexpr ChannelMapEntry SquareEntry(uint8_t duty) {
  return static_cast<ChannelMapEntry>(EntryIndex(ChannelMapEntry::kSquare0) + (duty & 3));
}

// The slot each entry names, and whether the configuration gave it.
struct ChannelMap {
  int32_t slots[kChannelMapEntries] = {kChannelMapDefaults[0], kChannelMapDefaults[1], kChannelMapDefaults[2],
                                       kChannelMapDefaults[3], kChannelMapDefaults[4], kChannelMapDefaults[5],
                                       kChannelMapDefaults[6]};
  bool given[kChannelMapEntries] = {};
  int32_t& operator[](ChannelMapEntry entry) { return slots[EntryIndex(entry)]; }
  int32_t operator[](ChannelMapEntry entry) const { return slots[EntryIndex(entry)]; }
};
static_assert(kChannelMapEntries == 7, "a new entry needs its default in ChannelMap");

struct InstrumentSet {
  WaveSlot slots[kWaveSlots];
  // The path each slot's sound was read from (empty for a slot that never
  // received one), for reports.
  std::string file_names[kWaveSlots];
  ChannelMap map;
  // The dpcm blocks in the configuration's order, those whose file cannot
  // be played among them (for the reports).
  std::vector<DpcmRecording> dpcm;
  // The General MIDI program (0-127, as a program change sends it) each
  // slot's sound stands for, as its wave block's "program:" says; -1 for
  // none. For MIDI files of what the set plays.
  int programs[kWaveSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};
  // The last revision given to a sound of this set; it only grows.
  uint64_t last_revision = 0;
  // Derived from the slots (SumsOf); built for every slot when a set is
  // loaded, so that sharing a loaded set is sharing constant data.
  mutable SpanSums sums[kWaveSlots];
};

// set.slots[slot].samples[first + i] = stored[i] for i below count (first +
// count at most kMaxWaveFrames), under one revision new to the set.
void WriteSamples(InstrumentSet& set, int32_t slot, uint32_t first, const uint16_t* stored, uint32_t count);
// WriteSamples of the one value stored at index.
void WriteSample(InstrumentSet& set, int32_t slot, uint32_t index, uint16_t stored);

// The running sums of set.slots[slot], a slot IsSlotPlayable accepts. A loaded
// set has them all; a slot changed by hand since is worked out again here,
// which only the one thread that changed it may do.
const SpanSums& SumsOf(const InstrumentSet& set, int32_t slot);
// Works out the running sums of every playable slot that needs them, so that
// reading them changes nothing. The loader ends with it.
void PrepareSums(const InstrumentSet& set);

// Why a voice cannot play a slot, in the order the rule is checked.
enum class SlotFault {
  kNone,             // playable
  kNotASlot,         // the number names none of the eight slots
  kNoSound,          // frames is 0
  kTooLong,          // frames is past kMaxWaveFrames
  kLoopPastTheEnd,   // loop_end > frames
  kEmptyLoop,        // loop_start >= loop_end
  kBadFreqModifier,  // freq_modifier is not a positive finite number
};

// A voice can play a slot only when the slot number names one of the eight
// slots, loop_start < loop_end <= frames, and freq_modifier is a positive
// finite number. Anything else (a slot never loaded among them) is silent.
// FindSlotFault says which part of that rule fails first.
SlotFault FindSlotFault(const InstrumentSet& set, int32_t slot);
bool IsSlotPlayable(const InstrumentSet& set, int32_t slot);
// A few words for a fault, as in "silent: its loop is empty".
const char* SlotFaultText(SlotFault fault);

// A set with nothing loaded: every slot silent, the map at its defaults. For
// a machine that has been given no set.
const InstrumentSet& EmptyInstrumentSet();

}  // namespace chiptape
