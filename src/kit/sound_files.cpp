// libsndfile's reading and encoding, and nothing else: the set's files are
// written by the set's folder.
#include "kit/sound_files.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace chiptape {

// The recording is filled only after the checks have passed, so a failure leaves it as the caller
// gave it. A file longer than kMostRecordingFrames is cut there without an error.
bool ReadRecording(const std::string& path, Recording& recording, std::string& error) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    error = std::strerror(errno);
    return false;
  }
  // stat follows links, so a link to a regular file passes; directories, pipes and devices stop
  // here, before an open that could block.
  if (!S_ISREG(st.st_mode)) {
    error = "not a regular file";
    return false;
  }
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    // There is no handle to ask, and a null one gives the reason the last open failed.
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
  // Sized by the frames that came, not by those the header promised, so a file cut short gets no
  // silent tail.
  recording.sound.assign(static_cast<size_t>(got), 0.0f);
  for (size_t i = 0; i < recording.sound.size(); ++i) {
    double sum = 0;
    // A stereo frame of 0.5 and -0.25 sums to 0.25 and is kept as 0.125.
    for (int c = 0; c < channels; ++c) sum += interleaved[i * channels + c];
    recording.sound[i] = static_cast<float>(sum / channels);
  }
  return true;
}

namespace {

// libsndfile's virtual I/O over a string: the WAV writer goes back to set
// its header's sizes, so it may seek and write over what it wrote.
struct MemoryFile {
  std::string* bytes;
  sf_count_t position = 0;
};

sf_count_t MemoryLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes->size()); }
sf_count_t MemoryTell(void* user) { return static_cast<MemoryFile*>(user)->position; }
sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  MemoryFile& f = *static_cast<MemoryFile*>(user);
  const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f.position : MemoryLength(user);
  if (base + offset < 0) return -1;
  f.position = base + offset;
  return f.position;
}
sf_count_t MemoryRead(void* data, sf_count_t count, void* user) {
  MemoryFile& f = *static_cast<MemoryFile*>(user);
  // Past the end the difference is negative, and the clamp makes it a read of nothing.
  const sf_count_t n = std::clamp<sf_count_t>(MemoryLength(user) - f.position, 0, count);
  std::memcpy(data, f.bytes->data() + f.position, static_cast<size_t>(n));
  f.position += n;
  return n;
}
sf_count_t MemoryWrite(const void* data, sf_count_t count, void* user) {
  MemoryFile& f = *static_cast<MemoryFile*>(user);
  const size_t end = static_cast<size_t>(f.position + count);
  // Grows only when the write passes the end: 4 bytes at position 4 of a 44-byte string leave it
  // 44 long. A gap left by a seek is filled with zeros.
  if (f.bytes->size() < end) f.bytes->resize(end);
  std::memcpy(f.bytes->data() + f.position, data, static_cast<size_t>(count));
  f.position += count;
  return count;
}

}  // namespace

bool EncodeWav16(const std::vector<int16_t>& samples, int rate, std::string& bytes, std::string& error) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  // MemoryWrite never shortens the string, so old bytes beyond the new file's end would otherwise
  // stay.
  bytes.clear();
  MemoryFile memory{&bytes};
  SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
  SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
  if (file == nullptr) {
    error = sf_strerror(nullptr);
    return false;
  }
  const sf_count_t wrote = sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  bool ok = wrote == static_cast<sf_count_t>(samples.size());
  // Asked before sf_close, which frees the handle.
  if (!ok) error = sf_strerror(file);
  // Closing completes the header through the callbacks, so it can fail after the samples went in;
  // the reason then comes from the returned code.
  const int closed = sf_close(file);
  if (ok && closed != 0) {
    error = sf_error_number(closed);
    ok = false;
  }
  return ok;
}

}  // namespace chiptape
