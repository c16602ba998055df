// The expansion chips' voices under the console rules: what each plays is
// set from its chip's view (sounding, amplitude, pitch, note-ons, timbre):
// the slot its map entry names for its timbre (a VRC6 duty, an MMC5 duty, a
// VRC7 instrument), or for the wavetable chips without an entry the tune's
// own wave from the chip's RAM; the pitch through the tuning of the slot's
// console voice; a note-on back to the sample's start; a timbre change to
// the new slot without a restart. The MMC5's PCM is a level stream, heard
// as the DPCM voice hears the DAC.
#pragma once

#include <cstdint>

#include "chips/chip_voice.h"
#include "sound/sound_state.h"

namespace chiptape {

// The frequency a slot's console voice plays it at, by which a chip's
// frequency becomes a step through it: the pulse's C / (16 p), the
// triangle's C / (32 p), the noise's bit rate C / p.
enum class SlotTuning : uint8_t { kPulse, kTriangle, kNoise };

// The tuning of the slot a voice of entry plays: the console entry's own, or
// for an expansion entry the pulse's (the triangle's when it names the
// triangle's slot), or its fallback's when not given.
SlotTuning TuningOfEntry(const ChannelMap& map, ChannelMapEntry entry);

// The output frames a slot's sample takes at frequency hz (above 0) under
// tuning, in a region: the units of VoiceStep.
double UnitsForHz(SlotTuning tuning, double hz, ConsoleRegion region);

// The views of the named chips' voices at this instant (default views for the
// chips not named). Two equal inputs set the voices alike.
struct ChipVoiceInputs {
  ChipVoice voices[kChipVoiceCount];
  bool operator==(const ChipVoiceInputs&) const = default;
};

ChipVoiceInputs ReadChipVoices(const SoundState& sound);
// The view of expansion voice n alone (its chip named).
ChipVoice ReadChipVoice(const SoundState& sound, int n);
// Whether voice n's view may change without a write: its chip's own clock moves it.
bool ChipVoiceMoving(const SoundState& sound, int n);

// Sets expansion voice n's record (n below kChipVoiceCount, of a chip named)
// from its view for the frames about to render: its slot for its timbre
// (a change moves it there without a restart), pitch and amplitude, and a
// note-on not yet taken back to the sample's start. Returns whether it took
// a note-on.
bool TakeChipVoice(SoundState& sound, int n, const ChipVoice& view);

// count frames of expansion voice n (0 to kChipVoiceCount - 1; Voice
// kConsoleVoiceCount + n), as VoiceFrames says for a voice, times amplitude
// (the record's own when VoiceFrames asks). Under the default rules every
// expansion voice is off and returns false at once.
bool ChipVoiceFrames(SoundState& sound, int n, int16_t* out, uint32_t count, float amplitude);

// The MMC5 PCM voice's value for the frame that starts now: the level
// against a reference that follows it as the DPCM voice's does (the same
// high-pass), so that a level held is no offset.
int16_t NextPcmValue(SoundState& sound);

// Whether the PCM voice's reference has reached the PCM level (the value
// stays 0 from frame to frame then).
bool PcmSettled(const SoundState& sound);

// The slot expansion voice n plays for its view: the one its timbre's map
// entry names (or its fallback's), kOwnWave, or kUnmapped for none.
int32_t ChipVoiceSlot(const SoundState& sound, int n, const ChipVoice& view);

// For a run without the voices (the length search's): the clocked chips run
// to cycle now, and the PCM voice taken as settled on the level it holds, so
// that ChipVoicesSilent can be asked without rendering.
void SettleChipsWithoutVoices(SoundState& sound, uint64_t now);

// Whether no expansion voice of the chips named can be heard now.
bool ChipVoicesSilent(const SoundState& sound);

}  // namespace chiptape
