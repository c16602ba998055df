// Sunsoft 5B sound: a YM2149 with its clock halved, three tone channels with
// a shared noise generator and envelope generator, behind a select and a data
// port; as a value holding the registers and the envelope generator, run in
// CPU cycles, with each channel read as a voice.
#pragma once

#include <array>
#include <cstdint>

#include "chips/chip_voice.h"

namespace chiptape {

// What a channel plays, by its mixer bits and envelope: a voice's timbre.
enum class SunsoftSound : uint8_t {
  kTone,
  kNoise,
  kToneAndNoise,
  kEnvelopeSaw,       // tone and noise off, a repeating ramp fast enough to be a pitch
  kEnvelopeTriangle,  // the same with a repeating triangle
  kHeldLevel,         // tone and noise off otherwise: a level, not a note
};

// The longest pass of the envelope, in CPU cycles, that still sounds as a
// wave rather than a level moving (a twentieth of a second NTSC).
inline constexpr uint32_t kSunsoftLongestEnvelopeWave = kNtscConstants.cpu_hz / 20;

// The amplitude of envelope level e (0-31, 1.5 dB a step; 0 and 1 silent)
// and of fixed volume v (0-15, 3 dB a step; 0 silent), which is level 2v + 1.
double SunsoftEnvelopeGain(uint32_t e);
double SunsoftVolumeGain(uint32_t v);

// The envelope generator: 32 steps a ramp, by the shape in register $0D.
struct SunsoftEnvelope {
  uint8_t counter = 31;  // steps taken in this ramp
  bool rising = false;
  bool holding = true;  // from power-up, held silent
  uint32_t cycles = 0;  // counted toward the next step

  uint8_t Level() const { return rising ? counter : 31 - counter; }
  // A $0D write: the first ramp starts now.
  void Restart(uint8_t shape);
  // One step: along the ramp, then hold, repeat or turn by the shape's bits.
  void Step(uint8_t shape);

  bool operator==(const SunsoftEnvelope&) const = default;
};

// Voice() numbers 0-2 are channels A-C. level: on the envelope's 32-level
// scale (fixed volume V as 2V + 1, so 1 and below is silent); timbre: a
// SunsoftSound; hz: the tone, the noise's bit rate, or the envelope's pass;
// unplayable: tone and noise off under a fixed volume above 0. Note-on: a
// channel starting to sound, and each $0D write for a channel on the envelope.
struct Sunsoft5bChip {
  static constexpr int kVoices = 3;

  uint8_t selected = 0;  // $C000 as written
  std::array<uint8_t, 16> registers{};
  SunsoftEnvelope envelope;
  std::array<uint32_t, kVoices> note_ons{};

  // $C000 (select) and $E000 (data) only.
  static constexpr bool DecodesWrite(uint16_t address) {
    return address == 0xC000 || address == 0xE000;
  }
  // Nothing of the chip is readable.
  static constexpr bool DecodesRead(uint16_t) { return false; }

  // $C000 selects a register; $E000 writes it unless the select's upper
  // nibble is set. Others change nothing.
  void Write(uint16_t address, uint8_t value);

  // Runs the envelope generator for cycles CPU cycles; Advance(a) then
  // Advance(b) equals Advance(a + b).
  void Advance(uint32_t cycles);

  // The voice at this instant, as above, with the region's pitch; a default
  // ChipVoice for a number outside 0-2.
  ChipVoice Voice(int channel, ConsoleRegion region) const;

  // Periods as the generators count them: 0 acts as 1.
  uint32_t TonePeriod(int channel) const;
  uint32_t NoisePeriod() const;
  uint32_t EnvelopePeriod() const;
  // What the channel plays, by its mixer bits and, with both off, the envelope.
  SunsoftSound Sound(int channel) const;
  // The channel's level on the envelope's scale, 0-31.
  uint32_t Level(int channel) const;

  bool operator==(const Sunsoft5bChip&) const = default;

 private:
  bool OnEnvelope(int channel) const;
  bool Sounds(int channel) const;
};

}  // namespace chiptape
