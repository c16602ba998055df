// Sound files through libsndfile: any common format read and mixed to mono,
// and the bytes of the 16-bit mono WAV files a set is made of.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sets/slot_maker.h"

namespace chiptape {

// The most frames read from a recording (about 95 s at 44100 Hz); a set
// needs far less.
constexpr size_t kMostRecordingFrames = size_t{1} << 22;

// Reads the file at path, its channels averaged. Returns false with the
// reason in error.
bool ReadRecording(const std::string& path, Recording& recording, std::string& error);

// samples as the bytes of a 16-bit mono WAV file at rate frames a second,
// made in memory, so that only the writing of the file can meet the disk's
// failures. Returns false with the reason in error.
bool EncodeWav16(const std::vector<int16_t>& samples, int rate, std::string& bytes, std::string& error);

}  // namespace chiptape
