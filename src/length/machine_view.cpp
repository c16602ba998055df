// Reads the machine's static instances for the length search.
#include "length/machine_view.h"

#include "instruments/wave_bank.h"
#include "nsf/memory_bus.h"
#include "nsf/nsf_image.h"
#include "nsf/tune_driver.h"
#include "sound/sound_registers.h"

namespace {

// The register fields of the voices, copied field by field so that padding
// and the voices' positions stay out of the hash.
struct RegisterImage {
  uint32_t words[16];
  uint8_t bytes[16];
};

RegisterImage ImageOfRegisters() {
  const SoundRegisterFile& r = SoundRegisters;
  RegisterImage image{};
  const PulseVoice* pulses[2] = {&r.pulse1, &r.pulse2};
  for (int i = 0; i < 2; ++i) {
    const PulseVoice& p = *pulses[i];
    image.words[i * 2] = p.period;
    image.words[i * 2 + 1] = static_cast<uint32_t>(p.slot);
    image.bytes[i * 4] = p.volume;
    image.bytes[i * 4 + 1] = p.duty;
    image.bytes[i * 4 + 2] = p.enabled;
  }
  image.words[4] = r.triangle.period;
  image.words[5] = r.triangle.linear_reload;
  image.words[6] = r.triangle.remaining;
  image.bytes[8] = r.triangle.enabled;
  image.bytes[9] = r.triangle.control;
  image.bytes[10] = r.noise.volume;
  image.bytes[11] = r.noise.period_index;
  image.bytes[12] = r.noise.enabled;
  return image;
}

bool PulseSilent(const PulseVoice& p) { return p.enabled == 0 || p.volume == 0 || !IsSlotPlayable(p.slot); }

bool TriangleSilent(const TriangleVoice& t) {
  return t.enabled == 0 || (t.control != 0 ? t.linear_reload == 0 : t.remaining == 0) ||
         !IsSlotPlayable(ChannelMap[Triangle]);
}

bool NoiseSilent(const NoiseVoice& n) {
  return n.enabled == 0 || n.volume == 0 || !IsSlotPlayable(ChannelMap[Noise]);
}

}  // namespace

uint64_t AudibleStateHash() {
  RegisterImage image = ImageOfRegisters();
  const SoundRegisterFile& r = SoundRegisters;
  // The image's fields by voice: pulse i in words 2i, 2i+1 and bytes 4i-4i+2,
  // the triangle in words 4-6 and bytes 8-9, the noise in bytes 10-12.
  for (int i = 0; i < 2; ++i) {
    if (!PulseSilent(i == 0 ? r.pulse1 : r.pulse2)) continue;
    image.words[i * 2] = image.words[i * 2 + 1] = 0;
    image.bytes[i * 4] = image.bytes[i * 4 + 1] = image.bytes[i * 4 + 2] = 0xFF;
  }
  if (TriangleSilent(r.triangle)) {
    image.words[4] = image.words[5] = image.words[6] = 0;
    image.bytes[8] = image.bytes[9] = 0xFF;
  }
  if (NoiseSilent(r.noise)) image.bytes[10] = image.bytes[11] = image.bytes[12] = 0xFF;
  return HashBytes(&image, sizeof image).low;
}

Hash128 MachineStateHash() {
  Hasher128 h;
  const uint8_t cpu[7] = {Cpu.a, Cpu.p, Cpu.x, Cpu.y, Cpu.s, static_cast<uint8_t>(Cpu.pc),
                          static_cast<uint8_t>(Cpu.pc >> 8)};
  h.Add(cpu, sizeof cpu);
  h.Add(WorkRam, sizeof WorkRam);
  h.Add(ExtraRam, sizeof ExtraRam);
  // A window is one bank laid out in order; its first and last entries say
  // which (bank 0 may keep older entries below the load address's padding).
  uint32_t windows[kBankWindows * 2];
  for (uint32_t w = 0; w < kBankWindows; ++w) {
    windows[w * 2] = BankMap[w * kBankSize];
    windows[w * 2 + 1] = BankMap[w * kBankSize + kBankSize - 1];
  }
  h.Add(windows, sizeof windows);
  const RegisterImage registers = ImageOfRegisters();
  h.Add(&registers, sizeof registers);
  return h.Finish();
}

bool AllVoicesSilent() {
  const SoundRegisterFile& r = SoundRegisters;
  return PulseSilent(r.pulse1) && PulseSilent(r.pulse2) && TriangleSilent(r.triangle) && NoiseSilent(r.noise);
}

void CountDownTriangle(uint32_t frames) {
  TriangleVoice& t = SoundRegisters.triangle;
  if (t.enabled == 0 || t.control != 0) return;
  t.remaining -= t.remaining < frames ? t.remaining : frames;
}
