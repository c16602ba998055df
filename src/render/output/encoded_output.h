// FLAC, Ogg Vorbis, Opus and MP3 files through libsndfile, tagged with what
// the tune says about the song. Opus takes only 48000 Hz, so its frames are
// resampled with libsoxr on the way.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "render/output/audio_formats.h"
#include "sound/output_ring.h"

namespace chiptape {

struct SongTags {
  std::string title, album, artist, copyright;
  uint32_t track = 0;  // 0: none
};

class EncodedOutput {
 public:
  EncodedOutput();
  ~EncodedOutput();
  EncodedOutput(const EncodedOutput&) = delete;
  EncodedOutput& operator=(const EncodedOutput&) = delete;

  // Creates path ("-": standard output, where a file cannot be gone back
  // over, so FLAC and MP3 there carry no length) in format, which is not
  // kWav, with the tags that are not empty. A regular file is written under
  // a temporary name beside it until Close. False with the reason in error,
  // nothing left behind.
  bool Open(const std::string& path, AudioFormat format, const SongTags& tags, std::string& error);
  // False with the reason in error on a failure, and with error empty when a
  // stop signal ended the writing into a pipe.
  bool Write(const StereoFrame* frames, uint32_t count, std::string& error);
  // Finishes the file (the encoder's last frames, its length where it can
  // seek), closes it and puts it in place. After any failure, this one or an
  // earlier write's, false with the system's reason where there is one, and
  // nothing is left under the file's name (a device or a pipe keeps what it
  // took). A stop signal is no failure: the file holds the frames until then.
  bool Close(std::string& error);
  // Closes without finishing: a temporary is removed.
  void Abandon();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace chiptape
