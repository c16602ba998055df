// The file one render goes to, in whichever format was chosen: WAV through
// the renderer's own writer (its bytes exactly as the player's device gets
// them), the others through libsndfile.
#pragma once

#include <cstdint>
#include <string>

#include "render/output/audio_formats.h"
#include "render/output/encoded_output.h"
#include "render/output/wav_output.h"

namespace chiptape {

class SongOutput {
 public:
  // Creates path ("-": standard output) in format. declared_frames: the
  // length a WAV header states before the frames come (corrected at the end
  // when the file can seek). tags are for the formats that carry them. False
  // with the reason in error.
  bool Open(const std::string& path, AudioFormat format, uint64_t declared_frames, const SongTags& tags,
            std::string& error);
  // False with error set on a failure, with error empty when a stop signal
  // ended the writing.
  bool Write(const StereoFrame* frames, uint32_t count, std::string& error);
  // Always closes. frames() is then what the file holds.
  bool Close(std::string& error);
  uint64_t frames() const { return frames_; }

 private:
  AudioFormat format_ = AudioFormat::kWav;
  WavOutput wav_;
  EncodedOutput encoded_;
  uint64_t frames_ = 0;
};

}  // namespace chiptape
