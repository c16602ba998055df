// Reads a machine for the length search. The one place that says, for every
// field of the machine, whether the search hashes it and why: the bindings
// below name them all, so a field added to the machine or to one of its parts
// stops this file compiling until it is placed here.
#include "length/machine_view.h"

#include "nsf/nsf_image.h"

namespace chiptape {

namespace {

// The register fields of the voices, copied field by field so that padding
// and the voices' positions stay out of the hash.
struct RegisterImage {
  uint32_t words[16];
  uint8_t bytes[16];
};

RegisterImage ImageOfRegisters(const SoundRegisterFile& r) {
  // Hashed: everything a register write sets. Left out: where each voice is
  // within its sample and the step it last took there (position, step), which
  // the tune never sees and which follow from the rest.
  const auto& [pulse1, pulse2, triangle, noise] = r;
  RegisterImage image{};
  const PulseVoice* pulses[2] = {&pulse1, &pulse2};
  for (int i = 0; i < 2; ++i) {
    const auto& [volume, period, duty, enabled, slot, position, step] = *pulses[i];
    image.words[i * 2] = period;
    image.words[i * 2 + 1] = static_cast<uint32_t>(slot);
    image.bytes[i * 4] = volume;
    image.bytes[i * 4 + 1] = duty;
    image.bytes[i * 4 + 2] = enabled;
  }
  {
    const auto& [period, enabled, linear_reload, control, remaining, position, step] = triangle;
    image.words[4] = period;
    image.words[5] = linear_reload;
    image.words[6] = remaining;
    image.bytes[8] = enabled;
    image.bytes[9] = control;
  }
  {
    const auto& [volume, period_index, enabled, position, step] = noise;
    image.bytes[10] = volume;
    image.bytes[11] = period_index;
    image.bytes[12] = enabled;
  }
  return image;
}

bool PulseSilent(const InstrumentSet& set, const PulseVoice& p) {
  return p.enabled == 0 || p.volume == 0 || !IsSlotPlayable(set, p.slot);
}

bool TriangleSilent(const InstrumentSet& set, const TriangleVoice& t) {
  return t.enabled == 0 || (t.control != 0 ? t.linear_reload == 0 : t.remaining == 0) ||
         !IsSlotPlayable(set, set.map[ChannelMapEntry::kTriangle]);
}

bool NoiseSilent(const InstrumentSet& set, const NoiseVoice& n) {
  return n.enabled == 0 || n.volume == 0 || !IsSlotPlayable(set, set.map[ChannelMapEntry::kNoise]);
}

}  // namespace

uint64_t AudibleStateHash(const SoundState& sound) {
  const SoundRegisterFile& r = sound.registers;
  RegisterImage image = ImageOfRegisters(r);
  // The image's fields by voice: pulse i in words 2i, 2i+1 and bytes 4i-4i+2,
  // the triangle in words 4-6 and bytes 8-9, the noise in bytes 10-12.
  for (int i = 0; i < 2; ++i) {
    if (!PulseSilent(*sound.set, i == 0 ? r.pulse1 : r.pulse2)) continue;
    image.words[i * 2] = image.words[i * 2 + 1] = 0;
    image.bytes[i * 4] = image.bytes[i * 4 + 1] = image.bytes[i * 4 + 2] = 0xFF;
  }
  if (TriangleSilent(*sound.set, r.triangle)) {
    image.words[4] = image.words[5] = image.words[6] = 0;
    image.bytes[8] = image.bytes[9] = 0xFF;
  }
  if (NoiseSilent(*sound.set, r.noise)) image.bytes[10] = image.bytes[11] = image.bytes[12] = 0xFF;
  return HashBytes(&image, sizeof image).low;
}

Hash128 MachineStateHash(const Machine& m) {
  [[maybe_unused]] const auto& [cpu, memory, sound, pass] = m;
  // Left out, the whole pass state: it counts where the song is in output
  // frames and calls, which the search counts itself, and holds the choices
  // and hooks of the program that runs the song.
  [[maybe_unused]] const auto& [quit_flag, play_timer, current_song, order, position, tune, frames_rendered,
                                song_frames, paused, play_period, song_end, fade_frames, observer] = pass;
  // Left out: the stub and the image, the same through a song; the bank
  // bytes, which follow from the bank map; the listener, which only watches;
  // and whether DPCM was asked for, which changes nothing the tune runs.
  [[maybe_unused]] const auto& [work_ram, extra_ram, stub, image, bank_windows, bank_bytes, listener, dpcm_written] =
      memory;
  // Left out: what the voices keep between frames (memos, worked out from
  // the registers and the set), the echo (the sound's tail, not the tune's
  // state), the listener's choices (muted voices, the reading, the vector
  // path and the set), the same through a song, and a benchmark's tally.
  [[maybe_unused]] const auto& [registers, memos, echo, muted, smoothing, vector_path, set, tally] = sound;

  Hasher128 h;
  const uint8_t registers_of_cpu[7] = {cpu.a, cpu.p, cpu.x, cpu.y, cpu.s, static_cast<uint8_t>(cpu.pc),
                                       static_cast<uint8_t>(cpu.pc >> 8)};
  h.Add(registers_of_cpu, sizeof registers_of_cpu);
  h.Add(work_ram.data(), work_ram.size());
  h.Add(extra_ram.data(), extra_ram.size());
  // A window is one bank laid out in order; its first and last entries say
  // which (bank 0 may keep older entries below the load address's padding).
  uint32_t windows[kBankWindows * 2];
  for (uint32_t w = 0; w < kBankWindows; ++w) {
    windows[w * 2] = BankMapOffset(memory, 0x8000 + w * kBankSize);
    windows[w * 2 + 1] = BankMapOffset(memory, 0x8000 + w * kBankSize + kBankSize - 1);
  }
  h.Add(windows, sizeof windows);
  const RegisterImage image_of_registers = ImageOfRegisters(registers);
  h.Add(&image_of_registers, sizeof image_of_registers);
  return h.Finish();
}

// Adding a voice (docs/architecture.md) gives it its silence here and its
// fields in the register image above.
static_assert(kVoiceCount == 4, "AllVoicesSilent and AudibleStateHash need the new voice");

bool AllVoicesSilent(const SoundState& sound) {
  const SoundRegisterFile& r = sound.registers;
  const InstrumentSet& set = *sound.set;
  return PulseSilent(set, r.pulse1) && PulseSilent(set, r.pulse2) && TriangleSilent(set, r.triangle) &&
         NoiseSilent(set, r.noise);
}

void CountDownTriangle(SoundState& sound, uint32_t frames) {
  TriangleVoice& t = sound.registers.triangle;
  if (t.enabled == 0 || t.control != 0) return;
  t.remaining -= t.remaining < frames ? t.remaining : frames;
}

}  // namespace chiptape
