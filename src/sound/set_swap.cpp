// A set swapped under a running sound. The voices' positions are only ever
// followed inside the slot they read, so a position the new slot does not
// hold is moved to where a note of the new slot starts.
#include "sound/set_swap.h"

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

}  // namespace

// Adding a voice (docs/architecture.md) fits its record here too. The DPCM
// voice plays the console unit's level, no slot; a recording of the set it
// plays in place of a sample would be fitted here.
static_assert(kVoiceCount == 5, "SwapSet needs the new voice's record fitted to the new set");

void SwapSet(SoundState& sound, const InstrumentSet& set) {
  const InstrumentSet& old_set = *sound.set;
  sound.set = &set;
  sound.memos = VoiceMemos{};
  SoundRegisterFile& r = sound.registers;
  SwapPulse(old_set, set, r.pulse1);
  SwapPulse(old_set, set, r.pulse2);
  FitPosition(set, set.map[ChannelMapEntry::kTriangle], r.triangle.position);
  FitPosition(set, set.map[ChannelMapEntry::kNoise], r.noise.position);
}

}  // namespace chiptape
