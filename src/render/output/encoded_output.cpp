// libsndfile writes a regular file through its own descriptor; a pipe gets
// the frames through virtual I/O over an OutputStream, so that a stop signal
// during a blocked write stops it as it stops a WAV.
#include "render/output/encoded_output.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sndfile.h>
#include <soxr.h>
#include <unistd.h>
#include <algorithm>
#include <vector>

#include "render/output/output_stream.h"

namespace chiptape {

namespace {

constexpr int kOpusRate = 48000;
static_assert(sizeof(StereoFrame) == 2 * sizeof(short), "frames go to libsndfile as pairs of shorts");

int SndfileFormat(AudioFormat format) {
  switch (format) {
    case AudioFormat::kFlac: return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case AudioFormat::kOgg: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case AudioFormat::kOpus: return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case AudioFormat::kMp3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    case AudioFormat::kWav: break;
  }
  return 0;
}

// Virtual I/O over a stream that only goes forward. An encoder that goes
// back to fix up its start (FLAC's length, MP3's summary frame) is let seek,
// and what it writes there is dropped, as it must be: the pipe has it already.
struct ForwardStream {
  OutputStream stream;
  uint64_t position = 0;  // where the encoder thinks it writes
};

sf_count_t StreamLength(void* user) { return static_cast<sf_count_t>(static_cast<ForwardStream*>(user)->stream.bytes_in()); }
sf_count_t StreamTell(void* user) { return static_cast<sf_count_t>(static_cast<ForwardStream*>(user)->position); }
sf_count_t StreamSeek(sf_count_t offset, int whence, void* user) {
  ForwardStream& f = *static_cast<ForwardStream*>(user);
  const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? StreamTell(user) : StreamLength(user);
  const sf_count_t target = base + offset;
  if (target < 0 || target > StreamLength(user)) return -1;
  f.position = static_cast<uint64_t>(target);
  return target;
}
sf_count_t StreamRead(void*, sf_count_t, void*) { return 0; }
sf_count_t StreamWrite(const void* data, sf_count_t count, void* user) {
  ForwardStream& f = *static_cast<ForwardStream*>(user);
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  const uint64_t end = f.stream.bytes_in();
  uint64_t dropped = f.position < end ? std::min<uint64_t>(end - f.position, static_cast<uint64_t>(count)) : 0;
  f.position += dropped;
  const size_t rest = static_cast<size_t>(count) - static_cast<size_t>(dropped);
  if (rest > 0 && !f.stream.Write(bytes + dropped, rest)) return 0;
  f.position += rest;
  return count;
}

}  // namespace

struct EncodedOutput::State {
  SNDFILE* file = nullptr;
  ForwardStream pipe;   // unused for a regular file
  bool piped = false;
  soxr_t resampler = nullptr;
  std::vector<short> resampled;
  std::string failure;  // the first write's failure, for Close

  bool Put(const short* samples, sf_count_t frames) {
    if (frames == 0 || !failure.empty()) return failure.empty();
    if (sf_writef_short(file, samples, frames) == frames) return true;
    if (!(piped && pipe.stream.stopped())) failure = piped && !pipe.stream.error().empty() ? pipe.stream.error() : sf_strerror(file);
    return false;
  }
  // Frames through the resampler; null input drains it.
  bool Resample(const short* in, size_t frames) {
    for (;;) {
      size_t used = 0, made = 0;
      resampled.resize(8192 * 2);
      if (soxr_process(resampler, in, frames, &used, resampled.data(), resampled.size() / 2, &made) != nullptr) {
        failure = "the resampler failed";
        return false;
      }
      if (!Put(resampled.data(), static_cast<sf_count_t>(made))) return false;
      if (in != nullptr) {
        in += used * 2;
        frames -= used;
        if (frames == 0) return true;
      } else if (made == 0) {
        return true;
      }
    }
  }
};

EncodedOutput::EncodedOutput() : state_(std::make_unique<State>()) {}

EncodedOutput::~EncodedOutput() {
  std::string ignored;
  Close(ignored);
}

bool EncodedOutput::Open(const std::string& path, AudioFormat format, const SongTags& tags, std::string& error) {
  State& s = *state_;
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = format == AudioFormat::kOpus ? kOpusRate : static_cast<int>(kOutputRate);
  info.format = SndfileFormat(format);
  const bool to_stdout = path == "-";
  if (to_stdout && !DescriptorIsSeekable(STDOUT_FILENO)) {
    s.piped = true;
    if (!s.pipe.stream.Open(path, 1)) {
      error = s.pipe.stream.error();
      return false;
    }
    static SF_VIRTUAL_IO io{StreamLength, StreamSeek, StreamRead, StreamWrite, StreamTell};
    s.file = sf_open_virtual(&io, SFM_WRITE, &info, &s.pipe);
  } else {
    errno = 0;
    int fd = to_stdout ? STDOUT_FILENO : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      error = std::strerror(errno != 0 ? errno : EIO);
      return false;
    }
    s.file = sf_open_fd(fd, SFM_WRITE, &info, to_stdout ? SF_FALSE : SF_TRUE);
    if (s.file == nullptr && !to_stdout) close(fd);
  }
  if (s.file == nullptr) {
    error = sf_strerror(nullptr);
    return false;
  }
  const std::pair<int, const std::string*> strings[] = {
      {SF_STR_TITLE, &tags.title}, {SF_STR_ALBUM, &tags.album},
      {SF_STR_ARTIST, &tags.artist}, {SF_STR_COPYRIGHT, &tags.copyright}};
  for (const auto& [id, text] : strings) {
    if (!text->empty()) sf_set_string(s.file, id, text->c_str());
  }
  if (tags.track != 0) sf_set_string(s.file, SF_STR_TRACKNUMBER, std::to_string(tags.track).c_str());
  if (format == AudioFormat::kOpus) {
    soxr_error_t failed = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    s.resampler = soxr_create(kOutputRate, kOpusRate, 2, &failed, &io, &quality, nullptr);
    if (s.resampler == nullptr) {
      error = failed != nullptr ? failed : "the resampler cannot be made";
      return false;
    }
  }
  return true;
}

bool EncodedOutput::Write(const StereoFrame* frames, uint32_t count, std::string& error) {
  State& s = *state_;
  const short* samples = reinterpret_cast<const short*>(frames);
  bool ok = s.resampler != nullptr ? s.Resample(samples, count) : s.Put(samples, count);
  if (!ok) error = s.failure;
  return ok;
}

bool EncodedOutput::Close(std::string& error) {
  State& s = *state_;
  if (s.file == nullptr) return true;
  if (s.resampler != nullptr) {
    if (s.failure.empty()) s.Resample(nullptr, 0);
    soxr_delete(s.resampler);
    s.resampler = nullptr;
  }
  sf_write_sync(s.file);
  const int closed = sf_close(s.file);
  s.file = nullptr;
  bool ok = s.failure.empty() && closed == 0;
  if (s.piped) ok = s.pipe.stream.Close() && ok;
  if (!ok) {
    error = !s.failure.empty() ? s.failure
            : s.piped && !s.pipe.stream.error().empty() ? s.pipe.stream.error()
                                                   : sf_error_number(closed);
  }
  return ok || (s.piped && s.pipe.stream.stopped() && s.pipe.stream.error().empty());
}

}  // namespace chiptape
