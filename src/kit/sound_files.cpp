// libsndfile's reading and writing, and nothing else.
#include "kit/sound_files.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace chiptape {

bool ReadRecording(const std::string& path, Recording& recording, std::string& error) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "not a regular file";
    return false;
  }
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    error = sf_strerror(nullptr);
    return false;
  }
  const int channels = info.channels;
  const size_t frames = static_cast<size_t>(
      std::min<sf_count_t>(info.frames, static_cast<sf_count_t>(kMostRecordingFrames)));
  std::vector<float> interleaved(frames * static_cast<size_t>(channels));
  const sf_count_t got = sf_readf_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
  sf_close(file);
  if (channels <= 0 || info.samplerate <= 0 || got <= 0) {
    error = "holds no sound";
    return false;
  }
  recording.rate = info.samplerate;
  recording.sound.assign(static_cast<size_t>(got), 0.0f);
  for (size_t i = 0; i < recording.sound.size(); ++i) {
    double sum = 0;
    for (int c = 0; c < channels; ++c) sum += interleaved[i * channels + c];
    recording.sound[i] = static_cast<float>(sum / channels);
  }
  return true;
}

bool WriteWav16(const std::string& path, const std::vector<int16_t>& samples, int rate,
                std::string& error) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) {
    error = sf_strerror(nullptr);
    return false;
  }
  const sf_count_t wrote =
      sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  const bool ok = wrote == static_cast<sf_count_t>(samples.size());
  if (!ok) error = sf_strerror(file);
  if (sf_close(file) != 0 && ok) {
    error = "cannot be closed";
    return false;
  }
  return ok;
}

}  // namespace chiptape
