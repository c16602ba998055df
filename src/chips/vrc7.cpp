// The VRC7's ports and channel registers, and a channel read as a voice.
#include "chips/vrc7.h"

#include <cmath>
#include <numeric>

namespace chiptape {

namespace {

constexpr uint8_t kKey = 0x10;
constexpr uint8_t kSustain = 0x20;
// With the channel's sustain bit, a released note fades at this rate.
constexpr uint32_t kSustainedReleaseRate = 5;
constexpr double kVolumeStepDb = 3.0;

}  // namespace

// The table holds doubled multipliers so that a half stays a whole number for gcd. Entries 2 and
// 6, meaning 1 and 3, give 2, which halves back to 1.
double Vrc7FundamentalRatio(const Vrc7Patch& patch) {
  return std::gcd(kVrc7HalfMultipliers[patch[0] & 15], kVrc7HalfMultipliers[patch[1] & 15]) / 2.0;
}

// Each block step doubles the pitch. Fnum 256 in block 4 is 49715.9 * 256 / 32768, about 388.4 Hz.
double Vrc7Hz(uint32_t fnum, uint32_t block) {
  return kVrc7ChannelHz * fnum / static_cast<double>(1u << (19 - block));
}

double Vrc7VolumeGain(uint32_t v) {
  // The gains are worked out on the first call and kept; step 2 is -6 dB, about 0.501.
  static const std::array<double, 16> kGains = [] {
    std::array<double, 16> gains{};
    for (uint32_t step = 0; step < 16; ++step) gains[step] = std::pow(10.0, -kVolumeStepDb * step / 20.0);
    return gains;
  }();
  return kGains[v & 15];
}

void Vrc7Chip::Write(uint16_t address, uint8_t value) {
  if (address == 0x9010) {
    selected = value;
    return;
  }
  if (address != 0x9030) return;
  // Patch bytes are taken first, so the channel decoding below sees only higher numbers. A change
  // is seen at once by every channel on instrument 0.
  if (selected < custom.size()) {
    custom[selected] = value;
    return;
  }
  // The low digit is the channel and the high digit the register group; $16 stops here because
  // channel 6 does not exist.
  const int channel = selected & 0x0F;
  if (channel >= kVoices) return;
  switch (selected & 0xF0) {
    case 0x10:
      fnum_low[channel] = value;
      break;
    case 0x20:
      // The old key bit must be tested before the byte is replaced. Writing a new pitch with the
      // key still on is not a new note.
      if ((key_block[channel] & kKey) == 0 && (value & kKey)) ++note_ons[channel];
      key_block[channel] = value;
      break;
    case 0x30:
      instrument_volume[channel] = value;
      break;
  }
}

uint32_t Vrc7Chip::Fnum(int channel) const {
  return fnum_low[channel] | (key_block[channel] & 1u) << 8;
}
uint32_t Vrc7Chip::Block(int channel) const { return (key_block[channel] >> 1) & 7; }
uint32_t Vrc7Chip::Instrument(int channel) const { return instrument_volume[channel] >> 4; }

// The reference points into this chip for instrument 0, so it must not outlive the chip;
// instruments 1-15 map to ROM entries 0-14.
const Vrc7Patch& Vrc7Chip::Patch(int channel) const {
  const uint32_t instrument = Instrument(channel);
  return instrument == 0 ? custom : kVrc7RomPatches[instrument - 1];
}

uint32_t Vrc7Chip::ReleaseRate(int channel) const {
  if (key_block[channel] & kSustain) return kSustainedReleaseRate;
  return Patch(channel)[7] & 15;
}

ChipVoice Vrc7Chip::Voice(int channel, ConsoleRegion) const {
  ChipVoice out;
  if (channel < 0 || channel >= kVoices) return out;
  out.sounding = key_block[channel] & kKey;
  out.level = instrument_volume[channel] & 15;
  out.amplitude = Vrc7VolumeGain(out.level);
  out.hz = Vrc7Hz(Fnum(channel), Block(channel));
  out.note_ons = note_ons[channel];
  out.timbre = Instrument(channel);
  return out;
}

}  // namespace chiptape
