// The FDS's registers, its envelopes and modulation unit in CPU cycles, and
// the voice they leave.
#include "chips/fds.h"

#include <algorithm>
#include <limits>

namespace chiptape {

namespace {

constexpr uint8_t kEnvelopeOff = 0x80;  // $4080 / $4084: the gain is set directly
constexpr uint8_t kRising = 0x40;
constexpr uint8_t kWaveHalt = 0x80;       // $4083
constexpr uint8_t kEnvelopesStop = 0x40;  // $4083
constexpr uint8_t kModHalt = 0x80;        // $4087, which also lets $4088 write the table
constexpr uint8_t kModEveryTick = 0x40;   // $4087
constexpr uint8_t kWaveWritable = 0x80;   // $4089
constexpr uint32_t kTickCycles = 16;
// The envelopes move toward this gain when rising; the voice sounds no louder.
constexpr uint32_t kFullGain = 32;
// Master volume 1, 2/3, 1/2, 2/5, in thirtieths.
constexpr uint32_t kMasterThirtieths[4] = {30, 20, 15, 12};
// What each modulation table entry does to the counter; entry 4 resets it.
constexpr int kModEntryReset = 4;
constexpr int kModEntryStep[8] = {0, 1, 2, 4, 0, -4, -2, -1};
constexpr uint32_t kNever = std::numeric_limits<uint32_t>::max();

// The counter wraps inside its 7 signed bits.
int8_t Wrap7(int value) { return static_cast<int8_t>(((value + 64) & 127) - 64); }

// An envelope moves one unit every 8 (speed + 1) (s + 1) cycles while it
// runs: its own bit asks for it, and neither $4083 nor $408A stops both.
// 0 while it is stopped.
uint32_t EnvelopePeriod(uint8_t control, uint8_t pitch_high, uint8_t speed_multiplier) {
  if ((control & kEnvelopeOff) || (pitch_high & kEnvelopesStop) || speed_multiplier == 0) return 0;
  return 8 * ((control & 0x3Fu) + 1) * (speed_multiplier + 1u);
}

void StepEnvelope(uint8_t control, uint8_t& gain) {
  if (control & kRising) {
    if (gain < kFullGain) ++gain;
  } else if (gain > 0) {
    --gain;
  }
}

// Cycles until an envelope's next step: 0 when it is due (a write may have
// shortened its period), kNever while it is stopped.
uint32_t CyclesLeft(uint32_t period, uint32_t counted) {
  if (period == 0) return kNever;
  return counted < period ? period - counted : 0;
}

}  // namespace

uint32_t FdsChip::Pitch() const { return pitch_low | (pitch_high & 0x0Fu) << 8; }
uint32_t FdsChip::ModFrequency() const {
  return mod_frequency_low | (mod_frequency_high & 0x0Fu) << 8;
}

uint32_t FdsChip::ModFactor() const {
  // The chip keeps c g in 12 bits (so large products wrap), rounds a
  // positive one with low bits set up by two steps of k, and centres k on 64.
  int x = mod_counter * mod_gain;
  x = ((x + 2048) & 4095) - 2048;
  if (x >= 0 && (x & 15) != 0) x += 32;
  return static_cast<uint32_t>((x + 1024) >> 4) & 255;
}

uint32_t FdsChip::WaveStep() const { return (Pitch() * ModFactor()) & 0xFFFFF; }

double FdsChip::ModStepHz(ConsoleRegion region) const {
  if (mod_frequency_high & kModHalt) return 0.0;
  if (mod_frequency_high & kModEveryTick) return CpuHz(region) / kTickCycles;
  return CpuHz(region) * ModFrequency() / 65536.0;
}

bool FdsChip::Sounds() const {
  return (pitch_high & kWaveHalt) == 0 && volume_gain != 0 && Pitch() != 0;
}

void FdsChip::Write(uint16_t address, uint8_t value) {
  if (!DecodesWrite(address)) return;
  const bool sounded = Sounds();
  bool restarted = false;
  if (address < 0x4080) {
    if (master & kWaveWritable) wave[address - 0x4040] = value & 0x3F;
    return;
  }
  switch (address) {
    case 0x4080:
      volume_control = value;
      volume_cycles = 0;
      if (value & kEnvelopeOff) volume_gain = value & 0x3F;
      break;
    case 0x4082:
      pitch_low = value;
      break;
    case 0x4083:
      // Releasing the halt starts the wave from step 0.
      restarted = (pitch_high & kWaveHalt) && !(value & kWaveHalt);
      pitch_high = value;
      break;
    case 0x4084:
      mod_control = value;
      mod_cycles = 0;
      if (value & kEnvelopeOff) mod_gain = value & 0x3F;
      break;
    case 0x4085:
      mod_counter = Wrap7(value & 0x7F);
      break;
    case 0x4086:
      mod_frequency_low = value;
      break;
    case 0x4087:
      mod_frequency_high = value;
      break;
    case 0x4088:
      if (mod_frequency_high & kModHalt) {
        mod_table[mod_position >> 1] = value & 7;
        mod_position = (mod_position + 2) & 63;
      }
      break;
    case 0x4089:
      // The end of a rewrite: the voice's samples are new.
      if ((master & kWaveWritable) && !(value & kWaveWritable)) ++wave_revision;
      master = value;
      break;
    case 0x408A:
      envelope_speed = value;
      break;
  }
  if (restarted || (!sounded && Sounds())) ++note_ons;
}

uint8_t FdsChip::Read(uint16_t address) const {
  if (address >= 0x4040 && address <= 0x407F) return wave[address - 0x4040];
  if (address == 0x4090) return volume_gain;
  if (address == 0x4092) return mod_gain;
  return 0;
}

void FdsChip::StepModTable() {
  const uint8_t entry = mod_table[mod_position >> 1];
  mod_counter = entry == kModEntryReset ? 0 : Wrap7(mod_counter + kModEntryStep[entry]);
  mod_position = (mod_position + 1) & 63;
}

void FdsChip::Tick() {
  if (!(pitch_high & kWaveHalt) && !(master & kWaveWritable)) wave_phase += WaveStep();
  if (mod_frequency_high & kModHalt) return;
  mod_fraction += ModFrequency();
  const bool carry = mod_fraction >= 4096;
  mod_fraction &= 4095;
  if (carry || (mod_frequency_high & kModEveryTick)) StepModTable();
}

void FdsChip::Advance(uint32_t cycles) {
  // With both envelopes stopped, between two steps of the modulation table
  // every tick adds the same to the wave accumulator and m to the fraction:
  // those ticks at once, up to the one whose carry steps the table (the
  // same as Tick after Tick).
  if (!(mod_frequency_high & kModEveryTick) && EnvelopePeriod(volume_control, pitch_high, envelope_speed) == 0 &&
      EnvelopePeriod(mod_control, pitch_high, envelope_speed) == 0) {
    if (tick_cycles == kTickCycles) {
      tick_cycles = 0;
      Tick();
    }
    const uint64_t total = uint64_t{tick_cycles} + cycles;
    tick_cycles = static_cast<uint8_t>(total % kTickCycles);
    const bool wave_runs = !(pitch_high & kWaveHalt) && !(master & kWaveWritable);
    const bool table_runs = !(mod_frequency_high & kModHalt);
    const uint32_t m = ModFrequency();
    for (uint64_t ticks = total / kTickCycles; ticks > 0;) {
      const uint64_t to_carry = table_runs && m != 0 ? (4096u - mod_fraction + m - 1) / m : ticks;
      const uint64_t n = std::min(ticks, to_carry);
      if (wave_runs) wave_phase += n * WaveStep();
      if (table_runs) {
        const uint64_t fraction = mod_fraction + n * m;
        mod_fraction = static_cast<uint16_t>(fraction & 4095);
        if (fraction >= 4096) StepModTable();
      }
      ticks -= n;
    }
    return;
  }
  while (true) {
    // Whatever is due at this instant acts before time moves on.
    const uint32_t volume_period = EnvelopePeriod(volume_control, pitch_high, envelope_speed);
    const uint32_t mod_period = EnvelopePeriod(mod_control, pitch_high, envelope_speed);
    if (CyclesLeft(volume_period, volume_cycles) == 0) {
      volume_cycles = 0;
      const bool sounded = Sounds();
      StepEnvelope(volume_control, volume_gain);
      if (!sounded && Sounds()) ++note_ons;
      continue;
    }
    if (CyclesLeft(mod_period, mod_cycles) == 0) {
      mod_cycles = 0;
      StepEnvelope(mod_control, mod_gain);
      continue;
    }
    if (tick_cycles == kTickCycles) {
      tick_cycles = 0;
      Tick();
    }
    if (cycles == 0) return;
    const uint32_t step =
        std::min({cycles, kTickCycles - tick_cycles, CyclesLeft(volume_period, volume_cycles),
                  CyclesLeft(mod_period, mod_cycles)});
    cycles -= step;
    tick_cycles += step;
    if (volume_period) volume_cycles += step;
    if (mod_period) mod_cycles += step;
  }
}

ChipVoice FdsChip::Voice(int voice, ConsoleRegion region) const {
  ChipVoice out;
  if (voice != 0) return out;
  out.sounding = Sounds();
  out.level = volume_gain;
  out.amplitude = std::min<uint32_t>(volume_gain, kFullGain) * kMasterThirtieths[master & 3] /
                  (kFullGain * 30.0);
  out.hz = CpuHz(region) * WaveStep() / static_cast<double>(1u << 28);
  out.note_ons = note_ons;
  out.timbre = wave_revision;
  return out;
}

double FdsMeanHz(uint64_t phase, uint64_t cycles, ConsoleRegion region) {
  if (cycles == 0) return 0.0;
  return CpuHz(region) * static_cast<double>(phase) / (static_cast<double>(1u << 24) * cycles);
}

}  // namespace chiptape
