// The WAV reader: turns one RIFF WAVE file of integer PCM into a mono wave
// slot in offset form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

// Reads the WAV file held in data[0, size) into WaveBank[slot]. On kRead it
// has written the slot's samples[0, frames), frames, sample_start = 0,
// loop_start = 0 and loop_end = frames, and set frame_count to frames. On any
// other status nothing at all has been written (frame_count included).
WaveStatus ReadWaveBytes(const uint8_t* data, size_t size, int slot, uint32_t& frame_count);

// Reads the file at path and then behaves as ReadWaveBytes. When the file
// cannot be opened the status is kCannotOpen and open_error (if given) gets
// the system's reason.
WaveStatus ReadWaveFile(const char* path, int slot, uint32_t& frame_count,
                        std::string* open_error = nullptr);
