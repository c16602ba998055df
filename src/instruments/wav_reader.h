// The WAV reader: turns one RIFF WAVE file of integer PCM into a mono wave
// slot in offset form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace chiptape {

struct InstrumentSet;

// Why a file was or was not read into its slot.
enum class WaveStatus {
  kRead,
  kCannotOpen,
  kNotRiffWave,
  kNoFormatChunk,
  kShortFormatChunk,
  kNotPcm,
  kNoChannels,
  kUnsupportedSampleSize,
  kNoDataChunk,
  kNoSuchSlot,
};

// A short phrase for a diagnostic line ("not PCM", "no data chunk", ...).
const char* WaveStatusText(WaveStatus status);

// The most of a WAV file that is read into memory. A stored sound needs at
// most 32768 frames of a few bytes each; the rest of the room is for chunks
// such as LIST that come before the data.
constexpr size_t kMaxWaveFileBytes = 64u << 20;

// What the reader made of a file: as every reader says it, a refusal (the
// reason, fit to follow the file's name; empty when the file was read), with
// the reader's own status and the frames it stored.
struct WaveRead {
  std::string refusal;
  WaveStatus status = WaveStatus::kRead;
  uint32_t frames = 0;
  uint64_t frames_cut = 0;  // frames of the file past the slot's kMaxWaveFrames, not stored
  bool ok() const { return refusal.empty(); }
  WaveRead& Refused(WaveStatus why) {
    status = why;
    refusal = WaveStatusText(why);
    return *this;
  }
};

// Reads the WAV file held in data[0, size) into set.slots[slot]. When read it
// has written the slot's samples[0, frames), frames, sample_start = 0,
// loop_start = 0 and loop_end = frames. When refused nothing at all has been
// written.
WaveRead ReadWaveBytes(const uint8_t* data, size_t size, InstrumentSet& set, int slot);

// Reads the WAV file held in data[0, size) as ReadWaveBytes reads it into a
// slot (channels averaged, the top 16 bits of each sample), but into frames as
// signed values, up to max_frames of them, with the file's frame rate in
// sample_rate. When refused, frames and sample_rate are left as they were.
WaveRead ReadWaveRecording(const uint8_t* data, size_t size, uint32_t max_frames, std::vector<int16_t>& frames,
                           uint32_t& sample_rate);

// Reads the file at path and then behaves as ReadWaveBytes. When the file
// cannot be opened the status is kCannotOpen and the refusal is the system's
// reason.
WaveRead ReadWaveFile(const char* path, InstrumentSet& set, int slot);

}  // namespace chiptape
