// An instrument set: its wave slots, the file each was read from, the
// channel map from the voices to the slots, and the recordings played in
// place of DPCM samples. A set is loaded once and
// then only read: every song, stem and thread that plays it shares it.
#pragma once

#include <array>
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
  // The expansion chips' voices, played under the console rules only.
  kVrc6Pulse0,  // by the VRC6 duty D, 0-7: (D + 1) / 16
  kVrc6Saw = kVrc6Pulse0 + 8,
  kMmc5Pulse0,  // by the MMC5 duty, 0-3 as the console's
  kN163 = kMmc5Pulse0 + 4,
  kFds,
  kSunsoftTone,
  kVrc7Patch0,  // by the VRC7 instrument, 0 (custom) to 15
};
// The entries every set had before the chips: the console's.
constexpr int kConsoleMapEntries = 7;
constexpr int kChannelMapEntries = static_cast<int>(ChannelMapEntry::kVrc7Patch0) + 16;

// The slot an entry names in a new set; an expansion entry names none until
// a configuration gives it, and plays its fallback instead (EntryFallback).
constexpr int32_t kUnmapped = -1;
// What a wavetable chip's entry plays when it names no slot: the tune's own
// wave, from the chip's RAM.
constexpr int32_t kOwnWave = -2;

// In ChannelMapEntry order: the entry's name (the configuration's key is the
// name with a colon after it), its slot in a new set, and for an expansion
// entry the console entry it falls back to (or itself for none).
struct MapEntryRow {
  const char* name;
  int32_t default_slot;
  ChannelMapEntry fallback;
};

inline constexpr MapEntryRow kMapEntryRows[kChannelMapEntries] = {
    {"Square0", 1, ChannelMapEntry::kSquare0},
    {"Square1", 0, ChannelMapEntry::kSquare1},
    {"Square2", 2, ChannelMapEntry::kSquare2},
    {"Square3", 0, ChannelMapEntry::kSquare3},
    {"Triangle", 3, ChannelMapEntry::kTriangle},
    {"Noise", 4, ChannelMapEntry::kNoise},
    {"NoiseRandom", 4, ChannelMapEntry::kNoiseRandom},
    // The VRC6's duties to the nearest console square: 1-2 sixteenths to
    // 12.5 %, 3-5 to 25 %, 6-8 to 50 % (a tie to the wider).
    {"VRC6Pulse0", kUnmapped, ChannelMapEntry::kSquare0},
    {"VRC6Pulse1", kUnmapped, ChannelMapEntry::kSquare0},
    {"VRC6Pulse2", kUnmapped, ChannelMapEntry::kSquare1},
    {"VRC6Pulse3", kUnmapped, ChannelMapEntry::kSquare1},
    {"VRC6Pulse4", kUnmapped, ChannelMapEntry::kSquare1},
    {"VRC6Pulse5", kUnmapped, ChannelMapEntry::kSquare2},
    {"VRC6Pulse6", kUnmapped, ChannelMapEntry::kSquare2},
    {"VRC6Pulse7", kUnmapped, ChannelMapEntry::kSquare2},
    {"VRC6Saw", kUnmapped, ChannelMapEntry::kTriangle},
    {"MMC5Pulse0", kUnmapped, ChannelMapEntry::kSquare0},
    {"MMC5Pulse1", kUnmapped, ChannelMapEntry::kSquare1},
    {"MMC5Pulse2", kUnmapped, ChannelMapEntry::kSquare2},
    {"MMC5Pulse3", kUnmapped, ChannelMapEntry::kSquare3},
    {"N163", kUnmapped, ChannelMapEntry::kN163},
    {"FDS", kUnmapped, ChannelMapEntry::kFds},
    {"5BTone", kUnmapped, ChannelMapEntry::kSquare2},
    {"VRC7Patch0", kUnmapped, ChannelMapEntry::kSquare2},
    {"VRC7Patch1", kUnmapped, ChannelMapEntry::kSquare2},
    {"VRC7Patch2", kUnmapped, ChannelMapEntry::kSquare2},
    {"VRC7Patch3", kUnmapped, ChannelMapEntry::kSquare2},
    {"VRC7Patch4", kUnmapped, ChannelMapEntry::kSquare2},
    {"VRC7Patch5", kUnmapped, ChannelMapEntry::kSquare2},
    {"VRC7Patch6", kUnmapped, ChannelMapEntry::kSquare2},
    {"VRC7Patch7", kUnmapped, ChannelMapEntry::kSquare2},
    {"VRC7Patch8", kUnmapped, ChannelMapEntry::kSquare2},
    {"VRC7Patch9", kUnmapped, ChannelMapEntry::kSquare2},
    {"VRC7Patch10", kUnmapped, ChannelMapEntry::kSquare2},
    {"VRC7Patch11", kUnmapped, ChannelMapEntry::kSquare2},
    {"VRC7Patch12", kUnmapped, ChannelMapEntry::kSquare2},
    {"VRC7Patch13", kUnmapped, ChannelMapEntry::kSquare2},
    {"VRC7Patch14", kUnmapped, ChannelMapEntry::kSquare2},
    {"VRC7Patch15", kUnmapped, ChannelMapEntry::kSquare2},
};

constexpr int EntryIndex(ChannelMapEntry entry) { return static_cast<int>(entry); }
constexpr const char* EntryName(ChannelMapEntry entry) { return kMapEntryRows[EntryIndex(entry)].name; }
constexpr bool IsConsoleEntry(ChannelMapEntry entry) { return EntryIndex(entry) < kConsoleMapEntries; }
// The entry a pulse voice at duty (0-3) plays.
constexpr ChannelMapEntry SquareEntry(uint8_t duty) {
  return static_cast<ChannelMapEntry>(EntryIndex(ChannelMapEntry::kSquare0) + (duty & 3));
}
// The entry that follows `entry` by `offset` (a duty, a patch number).
constexpr ChannelMapEntry EntryAfter(ChannelMapEntry entry, uint32_t offset) {
  return static_cast<ChannelMapEntry>(EntryIndex(entry) + static_cast<int>(offset));
}

// The slot each entry names, and whether the configuration gave it.
struct ChannelMap {
  int32_t slots[kChannelMapEntries];
  bool given[kChannelMapEntries] = {};
  constexpr ChannelMap() : slots() {
    for (int e = 0; e < kChannelMapEntries; ++e) slots[e] = kMapEntryRows[e].default_slot;
  }
  int32_t& operator[](ChannelMapEntry entry) { return slots[EntryIndex(entry)]; }
  int32_t operator[](ChannelMapEntry entry) const { return slots[EntryIndex(entry)]; }
};

// The slot a voice of entry plays: the one given, or for an expansion entry
// not given its fallback's (kOwnWave for the wavetable chips' entries).
constexpr int32_t SlotOfEntry(const ChannelMap& map, ChannelMapEntry entry) {
  if (IsConsoleEntry(entry) || map.given[EntryIndex(entry)]) return map[entry];
  const ChannelMapEntry fallback = kMapEntryRows[EntryIndex(entry)].fallback;
  return fallback == entry ? kOwnWave : map[fallback];
}

// Every slot's program unsaid.
constexpr std::array<int, kWaveSlots> NoPrograms() {
  std::array<int, kWaveSlots> none{};
  none.fill(-1);
  return none;
}

struct InstrumentSet {
  WaveSlot slots[kWaveSlots];
  // How many slots the configuration addresses (its "slots:" line, or the
  // classic eight): the reports show these.
  int32_t slot_count = kClassicWaveSlots;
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
  std::array<int, kWaveSlots> programs = NoPrograms();
  // The last revision given to a sound of this set; it only grows.
  uint64_t last_revision = 0;
  // Derived from the slots (SumsOf), each slot's when a read first needs
  // them: a render pays only for the slots it plays.
  mutable SumsCell sums[kWaveSlots];
};

// set.slots[slot].samples[first + i] = stored[i] for i below count (first +
// count at most kMaxWaveFrames), under one revision new to the set. The sound
// then holds kMaxWaveFrames frames, 0 wherever nothing was written.
void WriteSamples(InstrumentSet& set, int32_t slot, uint32_t first, const uint16_t* stored, uint32_t count);
// WriteSamples of the one value stored at index.
void WriteSample(InstrumentSet& set, int32_t slot, uint32_t index, uint16_t stored);
// Gives set.slots[slot] a new sound of `frames` frames (at most
// kMaxWaveFrames) under a revision new to the set, taking room for those and
// the tail only, and returns where its values go: the caller writes every one
// of them before anything reads the slot.
uint16_t* NewSound(InstrumentSet& set, int32_t slot, uint32_t frames);

// The running sums of set.slots[slot], a slot IsSlotPlayable accepts, worked
// out the first time they are asked for (SumsCell): any number of threads
// may ask at once of a set that none of them changes. A slot changed by hand
// since is worked out again here, which only the one thread that changed it
// may do.
const SpanSums& SumsOf(const InstrumentSet& set, int32_t slot);
// Works out now the running sums of every playable slot that lacks them, for
// a caller that would rather not have the first reads do it (the player's
// loads, off the loop that keeps the sound going).
void PrepareSums(const InstrumentSet& set);

// Why a voice cannot play a slot, in the order the rule is checked.
enum class SlotFault {
  kNone,             // playable
  kNotASlot,         // the number names none of the set's slots
  kNoSound,          // frames is 0
  kTooLong,          // frames is past those its sound holds (kMaxWaveFrames at most)
  kLoopPastTheEnd,   // loop_end > frames
  kEmptyLoop,        // loop_start >= loop_end
  kBadFreqModifier,  // freq_modifier is not a positive finite number
};

// A voice can play a slot only when the slot number names one of the
// kWaveSlots slots, its sound holds its frames, loop_start < loop_end <=
// frames, and freq_modifier is a positive finite number. Anything else (a
// slot never loaded among them) is silent. FindSlotFault says which part of
// that rule fails first.
SlotFault FindSlotFault(const InstrumentSet& set, int32_t slot);
bool IsSlotPlayable(const InstrumentSet& set, int32_t slot);
// A few words for a fault, as in "silent: its loop is empty".
const char* SlotFaultText(SlotFault fault);

// A set with nothing loaded: every slot silent, the map at its defaults. For
// a machine that has been given no set.
const InstrumentSet& EmptyInstrumentSet();

}  // namespace chiptape
