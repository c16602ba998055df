// Hands each render's frames to the writer of its format.
#include "render/output/song_output.h"

namespace chiptape {

bool SongOutput::Open(const std::string& path, AudioFormat format, uint64_t declared_frames,
                      const SongTags& tags, std::string& error) {
  // Write, Close and Abandon pick their writer by this field, so it is set even when opening
  // fails.
  format_ = format;
  frames_ = 0;
  if (format == AudioFormat::kWav) return OpenWavOutput(wav_, path, declared_frames, error);
  return encoded_.Open(path, format, tags, error);
}

bool SongOutput::Write(const StereoFrame* frames, uint32_t count, std::string& error) {
  bool ok = format_ == AudioFormat::kWav ? WriteWavFrames(wav_, frames, count, error)
                                         : encoded_.Write(frames, count, error);
  if (ok) frames_ += count;
  return ok;
}

bool SongOutput::Close(std::string& error) {
  if (format_ != AudioFormat::kWav) {
    kept_ = encoded_.Close(error);
    return kept_;
  }
  bool ok = CloseWavOutput(wav_, error);
  // After a failure or a stop the WAV writer recounts from the bytes the system took, which can be
  // fewer than the frames Write accepted into the buffer.
  frames_ = wav_.frames;
  kept_ = wav_.kept;
  return ok;
}

void SongOutput::Abandon() {
  std::string ignored;
  if (format_ == AudioFormat::kWav) {
    // The WAV is finished as usual and may stay under its name; Close sets kept_ accordingly.
    Close(ignored);
    return;
  }
  encoded_.Abandon();
  kept_ = false;
}
}  // namespace chiptape
