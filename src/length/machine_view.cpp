// Reads a machine for the length search. The one place that says, for every
// field of the machine, whether the search hashes it and why: the bindings
// below name them all, so a field added to the machine or to one of its parts
// stops this file compiling until it is placed here.
#include "length/machine_view.h"

#include "nsf/nsf_image.h"
#include "playback/console_pass.h"
#include "sound/chip_voices.h"
#include "sound/dpcm_recordings.h"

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
  // The DPCM voice's record: its value and where a recording is are the
  // sound of the frame under way, which follows from the unit and its last
  // sample start (hashed as the recording's place, PlaceOfDpcmRecording).
  [[maybe_unused]] const auto& [pulse1, pulse2, triangle, noise, dpcm] = r;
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
    const auto& [volume, period_index, enabled, position, step, console_period, short_mode] = noise;
    image.bytes[10] = volume;
    image.bytes[11] = period_index;
    image.bytes[12] = enabled;
    image.bytes[13] = short_mode;
    image.words[7] = console_period;
  }
  return image;
}

// Under the console rules, the unit's state that decides what the voices do
// next: every register setting, the envelopes', counters' and sweeps'
// progress and the DMC's sample (the counts an envelope or a sweep keeps
// while unheard stay out). Left out: the time (`now`, and the level
// mark the unit has yet to reach) and the frame
// sequencer's count within its period, which drift against the play calls
// without meaning; the DMC's timer and bit phase and the level's running
// mean, which the same sample reaches at any phase; the counts of changes,
// note-ons, fetches and sample starts, which only grow; and the last start's
// cycle, a time (what follows from it is hashed as the recording's place).
void HashConsole(const ConsoleSound& unit, Hasher128& h) {
  [[maybe_unused]] const auto& [now, changes, level_mark_at, pulse1, pulse2, triangle, noise, dmc, sequencer,
                                dmc_start_cycle] = unit;
  auto add = [&h](auto... values) {
    const uint32_t words[] = {static_cast<uint32_t>(values)...};
    h.Add(words, sizeof words);
  };
  // An envelope's divider and decay run on under a constant volume and a
  // sweep's divider with the sweep off, unheard: only a heard one's count.
  auto envelope = [&](const Envelope& e) {
    const auto& [loop, constant, period, start, divider, decay] = e;
    add(loop, constant, period, start, constant ? 0 : divider, constant ? 0 : decay);
  };
  auto length = [&](const LengthCounter& l) {
    const auto& [enabled, halt, value] = l;
    add(enabled, halt, value);
  };
  for (const ConsolePulse* p : {&pulse1, &pulse2}) {
    [[maybe_unused]] const auto& [penvelope, plength, sweep, period, duty, note_ons] = *p;
    envelope(penvelope);
    length(plength);
    const auto& [ones_complement, enabled, speriod, negate, shift, divider, reload] = sweep;
    add(ones_complement, enabled, speriod, negate, shift, enabled ? divider : 0, reload, period, duty);
  }
  {
    [[maybe_unused]] const auto& [linear, tlength, period, note_ons] = triangle;
    const auto& [control, reload_value, reload, value] = linear;
    add(control, reload_value, reload, value, period);
    length(tlength);
  }
  {
    [[maybe_unused]] const auto& [nenvelope, nlength, timer, note_ons] = noise;
    envelope(nenvelope);
    length(nlength);
    const auto& [short_mode, period_index] = timer;
    add(short_mode, period_index);
  }
  {
    [[maybe_unused]] const auto& [region, irq_enabled, loop, rate_index, address_register, length_register, irq_flag,
                                  level, timer, shift, bits_remaining, silent, buffer, buffer_full, address,
                                  bytes_remaining, fetches, starts, last_start, level_sum, cycles_since_mark] = dmc;
    add(region, irq_enabled, loop, rate_index, address_register, length_register, irq_flag, level, silent,
        buffer_full, address, bytes_remaining);
  }
  {
    [[maybe_unused]] const auto& [region, five_step, irq_inhibit, irq_flag, count, next] = sequencer;
    add(region, five_step, irq_inhibit, irq_flag);
  }
}

// Under the console rules, the named chips' state that decides what their
// voices do next: every register and RAM byte, the units' gains, counters
// and positions. Left out: the chips' time (`now`) and count of changes; the
// counts of note-ons and wave revisions, which only grow; and the cycle
// counts toward the next clock (FDS ticks and envelope steps, the MMC5's
// divider, the 5B envelope's) and the FDS wave's phase, which drift against
// the play calls without meaning.
void HashChips(const ExpansionChips& chips, Hasher128& h) {
  [[maybe_unused]] const auto& [named, vrc6, vrc7, fds, mmc5, n163, sunsoft, now, changes] = chips;
  auto add = [&h](auto... values) {
    const uint32_t words[] = {static_cast<uint32_t>(values)...};
    h.Add(words, sizeof words);
  };
  auto bytes = [&h](const auto& array) { h.Add(array.data(), array.size()); };
  add(named);
  if (chips.Has(ExpansionChip::kVrc6)) {
    [[maybe_unused]] const auto& [control, period_low, period_high, frequency_control, note_ons] = vrc6;
    bytes(control), bytes(period_low), bytes(period_high), add(frequency_control);
  }
  if (chips.Has(ExpansionChip::kVrc7)) {
    [[maybe_unused]] const auto& [selected, custom, fnum_low, key_block, instrument_volume, note_ons] = vrc7;
    add(selected), bytes(custom), bytes(fnum_low), bytes(key_block), bytes(instrument_volume);
  }
  if (chips.Has(ExpansionChip::kFds)) {
    [[maybe_unused]] const auto& [wave, mod_table, volume_control, pitch_low, pitch_high, mod_control,
                                  mod_frequency_low, mod_frequency_high, master, envelope_speed, volume_gain,
                                  mod_gain, mod_counter, mod_position, mod_fraction, tick_cycles, volume_cycles,
                                  mod_cycles, wave_phase, note_ons, wave_revision] = fds;
    bytes(wave), bytes(mod_table);
    add(volume_control, pitch_low, pitch_high, mod_control, mod_frequency_low, mod_frequency_high, master,
        envelope_speed, volume_gain, mod_gain, mod_counter, mod_position, mod_fraction);
  }
  if (chips.Has(ExpansionChip::kMmc5)) {
    [[maybe_unused]] const auto& [pulses, enables, pcm_control, pcm_level, pcm_irq, multiplicand, multiplier, ram,
                                  clock_cycles] = mmc5;
    for (const Mmc5Pulse& pulse : pulses) {
      [[maybe_unused]] const auto& [control, period_low, period_high, envelope, length, note_ons] = pulse;
      const auto& [loop, constant, period, start, divider, decay] = envelope;
      const auto& [enabled, halt, value] = length;
      // A constant volume is heard whatever the envelope's divider and decay
      // count, which drift against the play calls (the MMC5 clocks them at
      // its own 240 Hz).
      if (constant != 0) {
        add(control, period_low, period_high, loop, constant, period, enabled, halt, value);
      } else {
        add(control, period_low, period_high, loop, constant, period, start, divider, decay, enabled, halt, value);
      }
    }
    add(enables, pcm_control, pcm_level, pcm_irq, multiplicand, multiplier);
    bytes(ram);
  }
  if (chips.Has(ExpansionChip::kN163)) {
    [[maybe_unused]] const auto& [ram, address, note_ons, wave_revisions] = n163;
    bytes(ram), add(address);
  }
  if (chips.Has(ExpansionChip::kSunsoft5b)) {
    [[maybe_unused]] const auto& [selected, registers, envelope, note_ons] = sunsoft;
    [[maybe_unused]] const auto& [counter, rising, holding, cycles] = envelope;
    add(selected, counter, rising, holding), bytes(registers);
  }
}

// A pulse at period 0 holds its sample's first value: a constant level, an
// offset and not a sound.
bool PulseSilent(const InstrumentSet& set, const PulseVoice& p) {
  return p.enabled == 0 || p.volume == 0 || p.period == 0 || !IsSlotPlayable(set, p.slot);
}

bool TriangleSilent(const InstrumentSet& set, const TriangleVoice& t) {
  return t.enabled == 0 || (t.control != 0 ? t.linear_reload == 0 : t.remaining == 0) ||
         !IsSlotPlayable(set, set.map[ChannelMapEntry::kTriangle]);
}

bool NoiseSilent(const InstrumentSet& set, const NoiseVoice& n) {
  return n.enabled == 0 || n.volume == 0 || !IsSlotPlayable(set, set.map[ChannelMapEntry::kNoise]);
}

}  // namespace

namespace {

// Under the console rules, what is heard from the unit's views: each voice
// that sounds by its loudness, period and timbre, each silent one as one
// mark; a sample by where it started, and the DMC's level. Note-on counts, which only grow, are
// left out.
uint64_t ConsoleAudibleStateHash(const SoundState& sound) {
  const ConsoleSound& unit = sound.console;
  const InstrumentSet& set = *sound.set;
  constexpr uint32_t kSilent = 0xFFFFFFFFu;
  uint32_t words[8] = {kSilent, kSilent, kSilent, kSilent, kSilent, kSilent, kSilent, kSilent};
  const PulseView pulses[2] = {unit.Pulse1Now(), unit.Pulse2Now()};
  for (int i = 0; i < 2; ++i) {
    const PulseView& p = pulses[i];
    if (!p.sounding || p.loudness == 0 || !IsSlotPlayable(set, set.map[SquareEntry(p.duty)])) continue;
    words[i * 2] = p.period;
    words[i * 2 + 1] = uint32_t{p.loudness} << 8 | p.duty;
  }
  const TriangleView t = unit.TriangleNow();
  if (t.sounding && IsSlotPlayable(set, set.map[ChannelMapEntry::kTriangle])) words[4] = t.period;
  const NoiseView n = unit.NoiseNow();
  if (n.sounding && n.loudness != 0) words[5] = uint32_t{n.loudness} << 8 | n.period_index << 1 | n.short_mode;
  // The DMC's level is heard as it moves ($4011 writes stream it too).
  const DmcView d = unit.DmcNow();
  words[6] = d.playing ? d.last_start.address : 0;
  words[7] = (d.playing ? uint32_t{d.last_start.length} << 16 | uint32_t{d.last_start.rate_index} << 8 : 0) | d.level;
  if (sound.chips.named == 0) return HashBytes(words, sizeof words).low;
  // The chips' voices as heard: each sounding one by its pitch, loudness and
  // timbre (the wavetable chips' by their waves' bytes, hashed with the
  // chips' state: their timbre counts rewrites, which only grow).
  Hasher128 h;
  h.Add(words, sizeof words);
  const ChipVoiceInputs chips = ReadChipVoices(sound);
  for (int v = 0; v < kChipVoiceCount; ++v) {
    const ChipVoice& view = chips.voices[v];
    if (!sound.chips.Has(kChipVoices[v].chip) || !view.sounding || view.unplayable) continue;
    const ExpansionChip chip = kChipVoices[v].chip;
    const bool own_wave = chip == ExpansionChip::kFds || chip == ExpansionChip::kN163;
    const uint32_t voice[3] = {static_cast<uint32_t>(v), view.level, own_wave ? 0 : view.timbre};
    h.Add(voice, sizeof voice);
    h.Add(&view.hz, sizeof view.hz);
  }
  if (sound.chips.Has(ExpansionChip::kFds)) h.Add(sound.chips.fds.wave.data(), sound.chips.fds.wave.size());
  if (sound.chips.Has(ExpansionChip::kN163)) h.Add(sound.chips.n163.ram.data(), sound.chips.n163.ram.size());
  return h.Finish().low;
}

}  // namespace

uint64_t AudibleStateHash(const SoundState& sound) {
  if (sound.rules == SoundRules::kConsole) return ConsoleAudibleStateHash(sound);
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
  if (NoiseSilent(*sound.set, r.noise)) {
    image.bytes[10] = image.bytes[11] = image.bytes[12] = image.bytes[13] = 0xFF;
    image.words[7] = 0;
  }
  return HashBytes(&image, sizeof image).low;
}

Hash128 MachineStateHash(const Machine& m) {
  [[maybe_unused]] const auto& [cpu, memory, sound, pass] = m;
  // Left out, the whole pass state: it counts where the song is in output
  // frames and calls, which the search counts itself, and holds the choices
  // and hooks of the program that runs the song.
  // (Under the console rules the CPU's place in time, `clock`, counts on
  // for ever, and every view is taken as a play call has just returned.)
  [[maybe_unused]] const auto& [quit_flag, play_timer, current_song, order, position, tune, frames_rendered,
                                song_frames, paused, play_period, rule_periods, song_end, fade_frames, observer,
                                clock, choices] = pass;
  // Left out: the stubs and the image, the same through a song; the bank
  // bytes, which follow from the bank map; the listener, which only watches;
  // and whether DPCM and the console's other features were asked for, which
  // change nothing the tune runs.
  // The IRQ timer is hashed under the console rules: it decides when the
  // tune's handler runs next.
  [[maybe_unused]] const auto& [work_ram, extra_ram, stub, interrupt_stub, image, bank_windows, bank_bytes, irq_timer,
                                listener, dpcm_written, console_features] = memory;
  // Left out: what the voices keep between frames (memos, worked out from
  // the registers and the set), the echo (the sound's tail, not the tune's
  // state), the listener's choices (muted voices, the reading, the vector
  // path, the set and the rules), the same through a song, and the sample
  // log, a benchmark's tally and a recorder, which only watch. The console's unit:
  // HashConsole; the expansion chips: HashChips (their voices' records
  // follow from them).
  [[maybe_unused]] const auto& [registers, memos, echo, muted, no_echo, smoothing, vector_path, set, rules, console,
                                console_time, console_voices, dpcm_log, tally, chips, chip_voices, recorder] = sound;
  // Under the console rules, left out too: the note-ons taken, the
  // triangle's fade and the DPCM voice's offset and idle count, which the
  // voices keep between frames; and the last sample start's note, whose
  // bank and recording are hashed as the recording's place, in whole play
  // periods since the start, while it sounds (the cycle itself drifts
  // against the play calls).
  [[maybe_unused]] const auto& [note_ons, dpcm_starts, triangle_release, dpcm_reference, dpcm_idle_frames,
                                dpcm_direct_writes, dpcm_last] = console_voices;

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
  // Under the console rules the voices' records are taken from the unit's
  // views as frames render, so the unit stands for them.
  if (rules == SoundRules::kSpec) {
    const RegisterImage image_of_registers = ImageOfRegisters(registers);
    h.Add(&image_of_registers, sizeof image_of_registers);
  } else {
    HashConsole(console, h);
    if (chips.named != 0) HashChips(chips, h);
    const auto& [reload, counter, on, flag] = irq_timer;
    const uint32_t timer[4] = {reload, counter, on, flag};
    h.Add(timer, sizeof timer);
    const DpcmRecordingPlace place = PlaceOfDpcmRecording(sound, play_period.num, play_period.den);
    const uint64_t recording[2] = {static_cast<uint64_t>(static_cast<int64_t>(place.recording)), place.periods};
    h.Add(recording, sizeof recording);
  }
  return h.Finish();
}

// Adding a console voice (docs/architecture.md) gives it its silence here
// and its fields in the register image above; the expansion voices are the
// chip table's (their silence: ChipVoicesSilent, through ConsoleVoicesSilent),
// and sound under the console rules only.
static_assert(kConsoleVoiceCount == 5, "VoiceSilent and AudibleStateHash need the new voice");

bool VoiceSilent(const SoundState& sound, Voice voice) {
  const SoundRegisterFile& r = sound.registers;
  switch (voice) {
    case Voice::kPulse1: return PulseSilent(*sound.set, r.pulse1);
    case Voice::kPulse2: return PulseSilent(*sound.set, r.pulse2);
    case Voice::kTriangle: return TriangleSilent(*sound.set, r.triangle);
    case Voice::kNoise: return NoiseSilent(*sound.set, r.noise);
    case Voice::kDpcm: return true;  // the default rules play no samples
  }
  return true;  // an expansion voice
}

bool AllVoicesSilent(const SoundState& sound) {
  if (sound.rules == SoundRules::kConsole) return ConsoleVoicesSilent(sound) && !DpcmRecordingSounds(sound);
  for (const VoiceRow& row : kShownVoices) {
    if (!VoiceSilent(sound, static_cast<Voice>(row.index))) return false;
  }
  return true;
}

void CountDownTriangle(SoundState& sound, uint32_t frames) {
  TriangleVoice& t = sound.registers.triangle;
  if (t.enabled == 0 || t.control != 0) return;
  t.remaining -= t.remaining < frames ? t.remaining : frames;
}

}  // namespace chiptape
