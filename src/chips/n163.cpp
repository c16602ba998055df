// The N163's RAM port, its channel registers in RAM, and the voices and
// waves they leave.
#include "chips/n163.h"

namespace chiptape {

namespace {

constexpr uint8_t kAutoIncrement = 0x80;
constexpr uint8_t kLastAddress = 0x7F;  // holds the channel count too
constexpr uint32_t kChannelBase = 0x40;
// Offsets in a channel's eight bytes.
constexpr uint32_t kFrequencyLow = 0, kFrequencyMid = 2, kLengthAndHigh = 4, kStart = 6,
                   kVolume = 7;

// Voice 0's registers start at $40 and voice 7's at $78, so voice 7's volume byte is $7F, the byte
// that also holds the channel count.
constexpr uint32_t Base(int voice) { return kChannelBase + 8 * voice; }

}  // namespace

// Bits 4-6 hold the count less one: $3F gives 3 + 1 = 4 channels, and its low nibble is voice 7's
// volume.
uint32_t N163Chip::ChannelCount() const { return ((ram[kLastAddress] >> 4) & 7) + 1; }

// With 3 channels, 8 - 3 leaves voices 5, 6 and 7.
bool N163Chip::Enabled(int voice) const {
  return voice >= kVoices - static_cast<int>(ChannelCount());
}

uint32_t N163Chip::Frequency(int voice) const {
  const uint32_t b = Base(voice);
  return ram[b + kFrequencyLow] | ram[b + kFrequencyMid] << 8 |
         (ram[b + kLengthAndHigh] & 3u) << 16;
}

// The masked field runs from 0 to 252 in steps of 4, so 0 gives 256 samples and $FC gives 4; the
// length is never 0, which Voice() relies on when it divides by it.
uint32_t N163Chip::WaveLength(int voice) const {
  return 256 - (ram[Base(voice) + kLengthAndHigh] & 0xFCu);
}

uint32_t N163Chip::WaveStart(int voice) const { return ram[Base(voice) + kStart]; }

N163Wave N163Chip::Wave(int voice) const {
  N163Wave wave;
  wave.length = WaveLength(voice);
  const uint32_t start = WaveStart(voice);
  for (uint32_t i = 0; i < wave.length; ++i) {
    // Sample addresses wrap inside the RAM; the even sample is the low nibble.
    const uint32_t sample = (start + i) & 0xFF;
    wave.samples[i] = (ram[sample >> 1] >> (4 * (sample & 1))) & 15;
  }
  return wave;
}

double N163Chip::UpdateHz(ConsoleRegion region) const {
  return CpuHz(region) / (kN163UpdateCycles * ChannelCount());
}

bool N163Chip::Sounds(int voice) const {
  return Enabled(voice) && (ram[Base(voice) + kVolume] & 15) != 0 && Frequency(voice) != 0;
}

// The byte holds samples 2 * byte and 2 * byte + 1. Each one's distance from the start is taken
// modulo 256, so a wave that wraps is matched too: with start 250 and length 16, byte 2 holds
// sample 4, at distance 10.
bool N163Chip::WaveHolds(int voice, uint32_t byte) const {
  const uint32_t start = WaveStart(voice), length = WaveLength(voice);
  return ((2 * byte - start) & 0xFF) < length || ((2 * byte + 1 - start) & 0xFF) < length;
}

uint32_t N163Chip::Access() {
  const uint32_t at = address & kLastAddress;
  // Auto-increment stops at the last byte rather than wrapping.
  if ((address & kAutoIncrement) && at < kLastAddress) ++address;
  return at;
}

void N163Chip::Write(uint16_t port, uint8_t value) {
  if (port == 0xF800) {
    address = value;
    return;
  }
  if (port != 0x4800) return;
  const uint32_t at = Access();

  // The state before the write is kept for every voice, because one byte can affect several: $7F
  // changes how many are enabled, and waves may overlap or lie over registers.
  std::array<bool, kVoices> sounded, held;
  std::array<uint32_t, kVoices> extent;
  for (int v = 0; v < kVoices; ++v) {
    sounded[v] = Sounds(v);
    held[v] = WaveHolds(v, at);
    // A length can be 256, which needs nine bits, so the start is packed well above it.
    extent[v] = WaveStart(v) << 16 | WaveLength(v);
  }
  const bool changed = ram[at] != value;
  ram[at] = value;
  const int owner = at >= kChannelBase ? static_cast<int>(at - kChannelBase) / 8 : -1;
  // The phase bytes: writing one puts the channel back to its wave's start.
  const bool phase = at % 8 == 1 || at % 8 == 3 || at % 8 == 5;
  for (int v = 0; v < kVoices; ++v) {
    const bool restarted = v == owner && phase && sounded[v] && Sounds(v);
    if (restarted || (!sounded[v] && Sounds(v))) ++note_ons[v];
    // Rewriting the same value leaves the revision alone, and a write that changes both a sample
    // and the extent raises it once.
    if ((changed && held[v]) || extent[v] != (WaveStart(v) << 16 | WaveLength(v)))
      ++wave_revisions[v];
  }
}

uint8_t N163Chip::Read(uint16_t port) {
  if (port != 0x4800) return 0;
  return ram[Access()];
}

ChipVoice N163Chip::Voice(int voice, ConsoleRegion region) const {
  ChipVoice out;
  if (voice < 0 || voice >= kVoices) return out;
  const uint32_t channels = ChannelCount();
  out.sounding = Sounds(voice);
  out.level = ram[Base(voice) + kVolume] & 15;
  out.amplitude = out.level / (15.0 * channels);
  // The frequency is added to the phase once per 15 * channels cycles, and 65536 of phase is one
  // sample: frequency 65536 moves one sample an update.
  out.hz = CpuHz(region) * Frequency(voice) /
           (kN163UpdateCycles * 65536.0 * WaveLength(voice) * channels);
  out.note_ons = note_ons[voice];
  out.timbre = wave_revisions[voice];
  return out;
}

}  // namespace chiptape
