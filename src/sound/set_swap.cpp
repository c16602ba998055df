// A set swapped under a running sound. The voices' positions are only ever
// followed inside the slot they read, so a position the new slot does not
// hold is moved to where a note of the new slot starts; the DPCM voice's
// recording is the new set's for the sample under way.
#include "sound/set_swap.h"

#include <optional>

#include "sound/chip_voices.h"
#include "sound/dpcm_recordings.h"
#include "sound/sound_registers.h"
#include "sound/voice_table.h"

namespace chiptape {

namespace {

// A position the slot (a playable one) can be read at.
void FitPosition(const InstrumentSet& set, int32_t slot, float& position) {
  if (!IsSlotPlayable(set, slot)) {
    position = 0.0f;
    return;
  }
  if (!(position >= 0.0f && position < static_cast<float>(set.slots[slot].frames))) {
    position = SampleStartOf(set, slot);
  }
}

void SwapPulse(const InstrumentSet& old_set, const InstrumentSet& set, PulseVoice& voice) {
  const ChannelMapEntry entry = SquareEntry(voice.duty);
  if (voice.slot == old_set.map[entry] && set.map[entry] != voice.slot) {
    voice.slot = set.map[entry];
    voice.position = SampleStartOf(set, voice.slot);
  }
  FitPosition(set, voice.slot, voice.position);
}

// The last sample start is matched again among the new set's recordings;
// a recording playing for it goes on, where it is, as the new set's match
// (at its step), or gives way to the DMC's level when the new set has none.
void SwapDpcm(SoundState& sound, const InstrumentSet& set) {
  DpcmStartNote& note = sound.console_voices.dpcm_last;
  if (note.count == 0) return;
  const DmcSampleStart& start = sound.console.dmc.last_start;
  std::optional<uint8_t> bank;
  if (note.bank >= 0) bank = static_cast<uint8_t>(note.bank);
  const int32_t matched = FindDpcmRecording(set.dpcm, DpcmStartKey{start.address, start.length, bank});
  DpcmVoice& voice = sound.registers.dpcm;
  if (voice.recording >= 0) {
    voice.recording = matched;
    voice.step = matched >= 0 ? RecordingStep(set.dpcm[matched], start.rate_index, sound.console.Region()) : 0.0f;
  }
  note.recording = matched;
}

// Each expansion voice of a chip named takes its view again under the new
// set's map (the same note-ons: no restart), its position kept where the
// new slot holds it.
void SwapChipVoices(SoundState& sound, const InstrumentSet& set) {
  for (int n = 0; n < kChipVoiceCount; ++n) {
    if (!sound.chips.Has(kChipVoices[n].chip) || n == kPcmVoice) continue;
    TakeChipVoice(sound, n, ReadChipVoice(sound, n));
    ChipSlotVoice& voice = sound.chip_voices.voices[n];
    if (voice.slot >= 0) FitPosition(set, voice.slot, voice.position);
  }
}

}  // namespace

// Adding a console voice (docs/architecture.md) fits its record here too;
// the expansion voices are refitted by SwapChipVoices.
static_assert(kConsoleVoiceCount == 5, "SwapSet needs the new voice's record fitted to the new set");

void SwapSet(SoundState& sound, const InstrumentSet& set) {
  const InstrumentSet& old_set = *sound.set;
  sound.set = &set;
  sound.memos = VoiceMemos{};
  SoundRegisterFile& r = sound.registers;
  SwapPulse(old_set, set, r.pulse1);
  SwapPulse(old_set, set, r.pulse2);
  FitPosition(set, set.map[ChannelMapEntry::kTriangle], r.triangle.position);
  FitPosition(set, set.map[ChannelMapEntry::kNoise], r.noise.position);
  SwapDpcm(sound, set);
  SwapChipVoices(sound, set);
}

}  // namespace chiptape
