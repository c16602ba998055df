// The file one render goes to, in whichever format was chosen: WAV through
// the renderer's own writer (its bytes exactly as the player's device gets
// them), the others through libsndfile; and what a failure leaves of it.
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
  // Always closes. frames() is then what the file holds. After a failure
  // (false, with the system's reason in error), kept() says whether a file
  // is left under the name: a WAV that took its header, set to the frames it
  // holds; never an encoded file, which is put in place only when complete.
  bool Close(std::string& error);
  // Closes after a failure elsewhere (the trace's): a WAV as Close leaves
  // it, an encoded file removed.
  void Abandon();
  uint64_t frames() const { return frames_; }
  bool kept() const { return kept_; }
  // Whether the length the header declared at Open stands for good (a WAV
  // into a pipe or a device, which cannot go back to its header): the
  // stream then owes that many frames.
  bool HeaderStands() const { return format_ == AudioFormat::kWav && !wav_.seekable; }

 private:
  AudioFormat format_ = AudioFormat::kWav;
  WavOutput wav_;
  EncodedOutput encoded_;
  uint64_t frames_ = 0;
  bool kept_ = false;
};

}  // namespace chiptape
