// The WAV reader. The whole layout is checked before the slot is touched, so a
// refused file leaves the slot exactly as it was.
#include "instruments/wav_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/read_file.h"
#include "instruments/instrument_set.h"

namespace chiptape {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The extensible record's sub-format GUID for PCM is 00000001-0000-0010-
// 8000-00AA00389B71; its first two bytes hold the format tag (1), these
// fourteen follow.
constexpr uint8_t kPcmSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
bool IdIs(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

struct WaveLayout {
  uint32_t sample_rate;
  uint32_t channels;
  uint32_t bytes_per_sample;
  const uint8_t* sample_data;
  uint32_t frames;  // complete frames present in the file, capped at max_frames
  uint64_t frames_present;  // complete frames present in the file
};

WaveStatus ReadLayout(const uint8_t* data, size_t size, uint32_t max_frames, WaveLayout& layout) {
  if (size < 12 || !IdIs(data, "RIFF") || !IdIs(data + 8, "WAVE")) return WaveStatus::kNotRiffWave;
  if (size < 20 || !IdIs(data + 12, "fmt ")) return WaveStatus::kNoFormatChunk;
  const uint32_t format_size = Le32(data + 16);
  if (format_size < 16 || size < 36) return WaveStatus::kShortFormatChunk;

  const uint16_t tag = Le16(data + 20);
  if (tag == kFormatExtensible) {
    // cbSize, valid bits and channel mask (8 bytes) come before the sub-format.
    if (format_size < 40 || size < 60 || Le16(data + 44) != kFormatPcm ||
        std::memcmp(data + 46, kPcmSubFormatTail, sizeof kPcmSubFormatTail) != 0) {
      return WaveStatus::kNotPcm;
    }
  } else if (tag != kFormatPcm) {
    return WaveStatus::kNotPcm;
  }
  const uint32_t channels = Le16(data + 22);
  const uint32_t bits = Le16(data + 34);
  if (channels == 0) return WaveStatus::kNoChannels;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return WaveStatus::kUnsupportedSampleSize;
  }

  // Chunks are padded to an even size; a longer format record is skipped
  // whole. Positions are 64-bit so that no size field can wrap them.
  uint64_t position = 20 + static_cast<uint64_t>(format_size) + (format_size & 1);
  for (;;) {
    if (position + 8 > size) return WaveStatus::kNoDataChunk;
    const uint32_t chunk_size = Le32(data + position + 4);
    if (IdIs(data + position, "data")) {
      const uint64_t begin = position + 8;
      const uint64_t present = std::min<uint64_t>(chunk_size, size - begin);
      layout.sample_rate = Le32(data + 24);
      layout.channels = channels;
      layout.bytes_per_sample = bits / 8;
      layout.sample_data = data + begin;
      const uint64_t frame_bytes = static_cast<uint64_t>(channels) * layout.bytes_per_sample;
      layout.frames_present = present / frame_bytes;
      layout.frames = static_cast<uint32_t>(std::min<uint64_t>(layout.frames_present, max_frames));
      return WaveStatus::kRead;
    }
    position += 8 + static_cast<uint64_t>(chunk_size) + (chunk_size & 1);
  }
}

// One frame in offset form: all channels averaged, truncating toward zero.
uint16_t StoredFrame(const uint8_t* frame, uint32_t channels, uint32_t bytes_per_sample) {
  if (bytes_per_sample == 1) {
    // An unsigned byte b is stored as b * 256; averaging those stored values
    // keeps 8-bit mono and 8-bit multi-channel files on the same scale.
    uint64_t sum = 0;
    for (uint32_t c = 0; c < channels; ++c) sum += frame[c] * 256u;
    return static_cast<uint16_t>(sum / channels);
  }
  // Wider samples keep their top 16 bits, which are the last two bytes.
  int64_t sum = 0;
  for (uint32_t c = 0; c < channels; ++c) {
    const uint8_t* top = frame + c * bytes_per_sample + bytes_per_sample - 2;
    sum += static_cast<int16_t>(Le16(top));
  }
  int64_t value = sum / static_cast<int64_t>(channels);
  // -32768 has no offset form in 16 bits; it is taken as -32767.
  value = std::max<int64_t>(value, -kSampleOffset);
  return static_cast<uint16_t>(value + kSampleOffset);
}

}  // namespace

const char* WaveStatusText(WaveStatus status) {
  switch (status) {
    case WaveStatus::kRead: return "read";
    case WaveStatus::kCannotOpen: return "cannot be opened";
    case WaveStatus::kNotRiffWave: return "not a RIFF WAVE file";
    case WaveStatus::kNoFormatChunk: return "no format chunk right after the WAVE header";
    case WaveStatus::kShortFormatChunk: return "format chunk shorter than 16 bytes";
    case WaveStatus::kNotPcm: return "not integer PCM";
    case WaveStatus::kNoChannels: return "no channels";
    case WaveStatus::kUnsupportedSampleSize: return "bits per sample other than 8, 16, 24 or 32";
    case WaveStatus::kNoDataChunk: return "no data chunk";
    case WaveStatus::kNoSuchSlot: return "no such slot";
  }
  return "unknown";
}

WaveRead ReadWaveBytes(const uint8_t* data, size_t size, InstrumentSet& set, int slot) {
  WaveRead read;
  if (slot < 0 || slot >= kWaveSlots) return read.Refused(WaveStatus::kNoSuchSlot);
  WaveLayout layout{};
  const WaveStatus status = ReadLayout(data, size, kMaxWaveFrames, layout);
  if (status != WaveStatus::kRead) return read.Refused(status);

  const uint32_t frame_bytes = layout.channels * layout.bytes_per_sample;
  // Straight into the slot's new sound, which is never zeroed first: every
  // value is written here.
  uint16_t* const stored = NewSound(set, slot, layout.frames);
  if (layout.channels == 1 && layout.bytes_per_sample == 2) {
    // StoredFrame of the commonest form, in a loop the compiler vectorizes.
    for (uint32_t i = 0; i < layout.frames; ++i) {
      const int32_t value = static_cast<int16_t>(Le16(layout.sample_data + 2 * static_cast<size_t>(i)));
      stored[i] = static_cast<uint16_t>(std::max(value, -kSampleOffset) + kSampleOffset);
    }
  } else {
    for (uint32_t i = 0; i < layout.frames; ++i) {
      stored[i] = StoredFrame(layout.sample_data + static_cast<size_t>(i) * frame_bytes, layout.channels,
                              layout.bytes_per_sample);
    }
  }
  WaveSlot& target = set.slots[slot];
  target.frames = layout.frames;
  target.sample_start = 0;
  target.loop_start = 0;
  target.loop_end = layout.frames;
  read.frames = layout.frames;
  read.frames_cut = layout.frames_present - layout.frames;
  return read;
}

WaveRead ReadWaveRecording(const uint8_t* data, size_t size, uint32_t max_frames, std::vector<int16_t>& frames,
                           uint32_t& sample_rate) {
  WaveRead read;
  WaveLayout layout{};
  const WaveStatus status = ReadLayout(data, size, max_frames, layout);
  if (status != WaveStatus::kRead) return read.Refused(status);
  const uint32_t frame_bytes = layout.channels * layout.bytes_per_sample;
  // Appended one by one: each value is written once, never zeroed first.
  frames.clear();
  frames.reserve(layout.frames);
  for (uint32_t i = 0; i < layout.frames; ++i) {
    const uint16_t stored = StoredFrame(layout.sample_data + static_cast<size_t>(i) * frame_bytes, layout.channels,
                                        layout.bytes_per_sample);
    frames.push_back(static_cast<int16_t>(static_cast<int32_t>(stored) - kSampleOffset));
  }
  sample_rate = layout.sample_rate;
  read.frames = layout.frames;
  return read;
}

WaveRead ReadWaveFile(const char* path, InstrumentSet& set, int slot) {
  FileBytes bytes;
  std::string error;
  if (!ReadFileBytes(path, kMaxWaveFileBytes, bytes, error)) {
    WaveRead read;
    read.Refused(WaveStatus::kCannotOpen);
    read.refusal = error;
    return read;
  }
  return ReadWaveBytes(bytes.data(), bytes.size(), set, slot);
}

}  // namespace chiptape
