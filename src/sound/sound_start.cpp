// The sound side's start for a song.
#include "sound/sound_start.h"

#include "sound/sound_registers.h"

namespace chiptape {

SoundState StartedSound(const InstrumentSet& set) {
  SoundState sound;
  sound.set = &set;
  SoundRegisterFile& r = sound.registers;
  r.pulse1.slot = 0;
  r.pulse2.slot = 0;
  RestartPulse(set, r.pulse1);
  RestartPulse(set, r.pulse2);
  RestartTriangle(sound);
  RestartNoise(sound);
  return sound;
}

}  // namespace chiptape
