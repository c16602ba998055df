// The eight wave slots that the voices play and the map from voices to slots.
#pragma once

#include <cstdint>
#include <string>

constexpr int kWaveSlots = 8;
constexpr uint32_t kMaxWaveFrames = 32768;
// A stored sample is the signed value plus this (offset form).
constexpr int32_t kSampleOffset = 32767;

struct WaveSlot;

// A slot's stored sound, kMaxWaveFrames values in offset form. It reads as an
// array (samples[i], samples + i) and is written only through WriteSample,
// which gives the sound a new revision: what is worked out from a sound (the
// resampler's running sums) is kept with the revision it came from and worked
// out again once they differ, so no change of the sound can slip past it.
class SlotSamples {
 public:
  operator const uint16_t*() const { return values_; }
  // Names the sound: the same revision, in this slot or another, is the same
  // sound. 0 is the all-zero sound of program start (and of ResetWaveBank).
  uint64_t revision() const { return revision_; }

 private:
  friend void WriteSample(WaveSlot& slot, uint32_t index, uint16_t stored);
  // One spare value past the end, always 0, so the renderer's wide loads may
  // take the last sample together with the one after it.
  uint16_t values_[kMaxWaveFrames + 1];
  uint64_t revision_;
};

struct WaveSlot {
  uint32_t frames;
  uint32_t sample_start;
  uint32_t loop_start;
  uint32_t loop_end;
  float freq_modifier;
  SlotSamples samples;
};

// samples[index] = stored (index below kMaxWaveFrames), under a new revision.
void WriteSample(WaveSlot& slot, uint32_t index, uint16_t stored);

extern WaveSlot WaveBank[kWaveSlots];

// The path each slot's sound was last read from (empty for a slot that never
// received one), for the bank report.
extern std::string WaveSlotFileName[kWaveSlots];

enum ChannelMapEntry : int {
  Square0 = 0,
  Square1,
  Square2,
  Square3,
  Triangle,
  Noise,
  NoiseRandom,
  kChannelMapEntries
};

// In ChannelMapEntry order: the slot each entry names at program start and
// after ResetWaveBank, and the entry's name (the configuration's key is the
// name with a colon after it).
constexpr int32_t kChannelMapDefaults[kChannelMapEntries] = {1, 0, 2, 0, 3, 4, 4};
constexpr const char* kChannelMapEntryNames[kChannelMapEntries] = {
    "Square0", "Square1", "Square2", "Square3", "Triangle", "Noise", "NoiseRandom"};

// Holds kChannelMapDefaults from program start on.
extern int32_t ChannelMap[kChannelMapEntries];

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
SlotFault FindSlotFault(int32_t slot);
bool IsSlotPlayable(int32_t slot);
// A few words for a fault, as in "silent: its loop is empty".
const char* SlotFaultText(SlotFault fault);

// Back to the program-start state: every slot zero and without a file name,
// the map at its defaults.
void ResetWaveBank();
