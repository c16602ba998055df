// The 5B's ports and registers, its envelope generator in CPU cycles, and
// the voices they leave.
#include "chips/sunsoft5b.h"

#include <algorithm>
#include <cmath>

namespace chiptape {

namespace {

constexpr uint8_t kShapeContinue = 8, kShapeAttack = 4, kShapeAlternate = 2, kShapeHold = 1;
constexpr uint8_t kUseEnvelope = 0x10;
constexpr double kEnvelopeStepDb = 1.5;
constexpr uint32_t kTopLevel = 31;
// CPU cycles per unit of a period (the chip's clock is halved): the envelope
// takes a step every 16 Pe, a tone a full cycle every 32 P, the noise a new
// bit every 32 Pn.
constexpr uint32_t kEnvelopeStepCycles = 16;
constexpr uint32_t kToneCycles = 32;
// A shape that never holds comes back to where it was after this many steps.
constexpr uint64_t kRepeatingSteps = 64;

constexpr bool Repeats(uint8_t shape) { return (shape & kShapeContinue) && !(shape & kShapeHold); }

// CPU cycles one pass of a repeating shape takes at envelope period pe.
constexpr uint64_t PassCycles(uint8_t shape, uint32_t pe) {
  return kEnvelopeStepCycles * 32 * (shape & kShapeAlternate ? 2u : 1u) * uint64_t{pe};
}

}  // namespace

double SunsoftEnvelopeGain(uint32_t e) {
  // Worked out once: a voice's view reads it every frame while the envelope runs.
  static const std::array<double, kTopLevel + 1> kGains = [] {
    std::array<double, kTopLevel + 1> gains{};
    for (uint32_t level = 2; level <= kTopLevel; ++level)
      gains[level] = std::pow(10.0, -kEnvelopeStepDb * (kTopLevel - level) / 20.0);
    return gains;
  }();
  return e <= kTopLevel ? kGains[e] : 1.0;
}

double SunsoftVolumeGain(uint32_t v) { return v == 0 ? 0.0 : SunsoftEnvelopeGain(2 * v + 1); }

void SunsoftEnvelope::Restart(uint8_t shape) {
  counter = 0;
  rising = shape & kShapeAttack;
  holding = false;
  cycles = 0;
}

void SunsoftEnvelope::Step(uint8_t shape) {
  if (holding) return;
  if (counter < kTopLevel) {
    ++counter;
    return;
  }
  if (!(shape & kShapeContinue)) {
    // Every shape without continue ends silent.
    holding = true;
    rising = false;
    return;
  }
  if (shape & kShapeAlternate) rising = !rising;
  if (shape & kShapeHold)
    holding = true;
  else
    counter = 0;
}

uint32_t Sunsoft5bChip::TonePeriod(int channel) const {
  const uint32_t p = registers[2 * channel] | (registers[2 * channel + 1] & 0x0Fu) << 8;
  return std::max(p, 1u);
}
uint32_t Sunsoft5bChip::NoisePeriod() const { return std::max(registers[6] & 0x1Fu, 1u); }
uint32_t Sunsoft5bChip::EnvelopePeriod() const {
  return std::max(registers[11] | uint32_t{registers[12]} << 8, 1u);
}

bool Sunsoft5bChip::OnEnvelope(int channel) const { return registers[8 + channel] & kUseEnvelope; }

SunsoftSound Sunsoft5bChip::Sound(int channel) const {
  const bool tone = !((registers[7] >> channel) & 1),
             noise = !((registers[7] >> (channel + 3)) & 1);
  if (tone && noise) return SunsoftSound::kToneAndNoise;
  if (tone) return SunsoftSound::kTone;
  if (noise) return SunsoftSound::kNoise;
  const uint8_t shape = registers[13] & 15;
  if (OnEnvelope(channel) && Repeats(shape) &&
      PassCycles(shape, EnvelopePeriod()) <= kSunsoftLongestEnvelopeWave)
    return shape & kShapeAlternate ? SunsoftSound::kEnvelopeTriangle : SunsoftSound::kEnvelopeSaw;
  return SunsoftSound::kHeldLevel;
}

uint32_t Sunsoft5bChip::Level(int channel) const {
  if (OnEnvelope(channel)) return envelope.Level();
  return 2 * (registers[8 + channel] & 15u) + 1;
}

bool Sunsoft5bChip::Sounds(int channel) const {
  switch (Sound(channel)) {
    case SunsoftSound::kHeldLevel:
      return false;
    case SunsoftSound::kEnvelopeSaw:
    case SunsoftSound::kEnvelopeTriangle:
      return true;
    default:
      if (OnEnvelope(channel)) return !(envelope.holding && envelope.Level() == 0);
      return (registers[8 + channel] & 15) != 0;
  }
}

void Sunsoft5bChip::Write(uint16_t address, uint8_t value) {
  if (address == 0xC000) {
    selected = value;
    return;
  }
  if (address != 0xE000 || (selected & 0xF0)) return;
  std::array<bool, kVoices> sounded;
  for (int c = 0; c < kVoices; ++c) sounded[c] = Sounds(c);
  const uint8_t r = selected & 15;
  registers[r] = value;
  if (r == 13) envelope.Restart(value & 15);
  for (int c = 0; c < kVoices; ++c) {
    // On the envelope, its restart is the note's attack.
    const bool attack = r == 13 && OnEnvelope(c);
    if (Sounds(c) && (attack || !sounded[c])) ++note_ons[c];
  }
}

void Sunsoft5bChip::Advance(uint32_t cycles) {
  const uint32_t period = kEnvelopeStepCycles * EnvelopePeriod();
  const uint64_t counted = uint64_t{envelope.cycles} + cycles;
  uint64_t steps = counted / period;
  envelope.cycles = static_cast<uint32_t>(counted % period);
  const uint8_t shape = registers[13] & 15;
  if (Repeats(shape) && steps > kRepeatingSteps) steps %= kRepeatingSteps;
  for (; steps > 0 && !envelope.holding; --steps) envelope.Step(shape);
}

ChipVoice Sunsoft5bChip::Voice(int channel, ConsoleRegion region) const {
  ChipVoice out;
  if (channel < 0 || channel >= kVoices) return out;
  const SunsoftSound sound = Sound(channel);
  out.sounding = Sounds(channel);
  out.level = Level(channel);
  out.amplitude = SunsoftEnvelopeGain(out.level);
  out.note_ons = note_ons[channel];
  out.timbre = static_cast<uint32_t>(sound);
  const double c = CpuHz(region);
  switch (sound) {
    case SunsoftSound::kNoise:
      out.hz = c / (kToneCycles * NoisePeriod());
      break;
    case SunsoftSound::kEnvelopeSaw:
    case SunsoftSound::kEnvelopeTriangle:
      // The envelope is the wave: its pass is the pitch, its top the level.
      out.hz = c / PassCycles(registers[13] & 15, EnvelopePeriod());
      out.level = kTopLevel;
      out.amplitude = 1.0;
      break;
    default:
      out.hz = c / (kToneCycles * TonePeriod(channel));
  }
  out.unplayable = sound == SunsoftSound::kHeldLevel && !OnEnvelope(channel) &&
                   (registers[8 + channel] & 15) != 0;
  return out;
}

}  // namespace chiptape
