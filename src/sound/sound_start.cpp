// The one-time start-up of the renderer, and the reset that puts the whole
// sound side back to how the program starts.
#include "sound/sound_start.h"

#include "instruments/instrument_config.h"
#include "instruments/wave_bank.h"
#include "sound/mixer.h"
#include "sound/output_ring.h"
#include "sound/resampling.h"
#include "sound/sound_registers.h"
#include "sound/voices.h"

ConfigFile SoundStart(const char* path, std::vector<std::string>* diagnostics) {
  StartRingHandOff();
  SetSmoothResampling(0);

  for (uint32_t i = 0; i < 16; ++i) NoisePeriodTable[i] = (16 - i) * kNoisePeriodUnit;

  const ConfigFile config = LoadInstrumentConfig(path, diagnostics);

  // Slot 0 itself: the Square entries take over only when a tune changes the duty.
  SoundRegisterFile& r = SoundRegisters;
  r.pulse1.slot = 0;
  r.pulse2.slot = 0;
  RestartPulse(r.pulse1);
  RestartPulse(r.pulse2);
  RestartTriangle();
  RestartNoise();
  r.pulse1.step = r.pulse2.step = r.triangle.step = r.noise.step = 0.0f;
  return config;
}

void ResetSound(WaveBankReset bank) {
  ResetOutputRing();
  ResetSoundRegisters();
  ResetVoices();
  ResetMixer();
  if (bank == WaveBankReset::kClear) ResetWaveBank();
  SetSmoothResampling(0);
}
