// libsndfile writes through virtual I/O over an OutputStream, whatever the
// output: the stream knows the system's reason for a failure, which
// libsndfile's own text often does not name, and stops as a WAV does when a
// stop signal ends a write blocked on a full pipe. A regular file is made
// under a temporary name (PlacedFile) and put in place once closed.
// libsndfile (and libsoxr, for Opus) are opened by the first file that
// needs them and stay open for the rest of the process, shared by every
// thread.
#include "render/output/encoded_output.h"

#include <sndfile.h>
#include <soxr.h>
#include <algorithm>
#include <vector>

#include "common/loaded_library.h"
#include "render/output/id3_tag.h"
#include "render/output/output_stream.h"
#include "render/output/placed_file.h"

namespace chiptape {

namespace {

#define CHIPTAPE_SNDFILE_FUNCTIONS(X) \
  X(sf_open_virtual) X(sf_writef_short) X(sf_set_string) X(sf_close) X(sf_strerror) X(sf_error_number)
#define CHIPTAPE_SOXR_FUNCTIONS(X) X(soxr_io_spec) X(soxr_quality_spec) X(soxr_create) X(soxr_process) X(soxr_delete)

struct Sndfile {
  CHIPTAPE_SNDFILE_FUNCTIONS(CHIPTAPE_LIBRARY_POINTER)
};
struct Soxr {
  CHIPTAPE_SOXR_FUNCTIONS(CHIPTAPE_LIBRARY_POINTER)
};

bool FindFunctions(const LoadedLibrary& library, Sndfile& table, std::string& error) {
  CHIPTAPE_SNDFILE_FUNCTIONS(CHIPTAPE_LIBRARY_FIND)
  return true;
}
bool FindFunctions(const LoadedLibrary& library, Soxr& table, std::string& error) {
  CHIPTAPE_SOXR_FUNCTIONS(CHIPTAPE_LIBRARY_FIND)
  return true;
}

// Opened once for the process's life: each thread's first file waits here
// for the one opening. Null with the reason in error when it cannot be had.
template <typename Table>
const Table* Functions(const char* soname, std::string& error) {
  static const LibraryFunctions<Table>* const opened = new LibraryFunctions<Table>(soname);
  if (opened->get() == nullptr) error = opened->error();
  return opened->get();
}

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

// Virtual I/O over the stream. An encoder that goes back to fix up its start
// (FLAC's length, MP3's summary frame) is let seek; what it writes there goes
// over the file's bytes when the stream can seek, and is dropped when it only
// goes forward, as it must be: a pipe has those bytes already.
// The encoder's bytes follow any the renderer wrote first (an MP3's ID3v2
// tag), which it neither sees nor counts.
struct EncoderStream {
  OutputStream stream;
  uint64_t position = 0;  // where the encoder thinks it writes
  uint64_t base = 0;      // the renderer's own bytes before the encoder's
};

sf_count_t StreamLength(void* user) {
  const EncoderStream& f = *static_cast<EncoderStream*>(user);
  return static_cast<sf_count_t>(f.stream.bytes_in() - f.base);
}
sf_count_t StreamTell(void* user) { return static_cast<sf_count_t>(static_cast<EncoderStream*>(user)->position); }
sf_count_t StreamSeek(sf_count_t offset, int whence, void* user) {
  EncoderStream& f = *static_cast<EncoderStream*>(user);
  const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? StreamTell(user) : StreamLength(user);
  const sf_count_t target = base + offset;
  if (target < 0 || target > StreamLength(user)) return -1;
  f.position = static_cast<uint64_t>(target);
  return target;
}
sf_count_t StreamRead(void*, sf_count_t, void*) { return 0; }
sf_count_t StreamWrite(const void* data, sf_count_t count, void* user) {
  EncoderStream& f = *static_cast<EncoderStream*>(user);
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  const uint64_t end = f.stream.bytes_in() - f.base;
  const size_t over = f.position < end ? static_cast<size_t>(std::min<uint64_t>(end - f.position, count)) : 0;
  if (over > 0 && f.stream.seekable() && !f.stream.WriteAt(f.base + f.position, bytes, over)) return 0;
  f.position += over;
  const size_t rest = static_cast<size_t>(count) - over;
  if (rest > 0 && !f.stream.Write(bytes + over, rest)) return 0;
  f.position += rest;
  return count;
}

constexpr SF_VIRTUAL_IO kStreamIo{StreamLength, StreamSeek, StreamRead, StreamWrite, StreamTell};

}  // namespace

struct EncodedOutput::State {
  const Sndfile* sndfile = nullptr;
  const Soxr* soxr = nullptr;
  PlacedFile place;
  EncoderStream out;
  SNDFILE* file = nullptr;
  soxr_t resampler = nullptr;
  std::vector<short> resampled;
  std::string failure;  // the first failure, for Close

  // The system's reason when the stream has one, else libsndfile's.
  void Failed(const std::string& encoder_text) {
    if (failure.empty()) failure = !out.stream.error().empty() ? out.stream.error() : encoder_text;
  }
  bool Put(const short* samples, sf_count_t frames) {
    if (frames == 0 || !failure.empty()) return failure.empty();
    if (sndfile->sf_writef_short(file, samples, frames) == frames) return true;
    if (!out.stream.stopped()) Failed(sndfile->sf_strerror(file));
    return false;
  }
  // Frames through the resampler; null input drains it.
  bool Resample(const short* in, size_t frames) {
    for (;;) {
      size_t used = 0, made = 0;
      resampled.resize(8192 * 2);
      if (soxr->soxr_process(resampler, in, frames, &used, resampled.data(), resampled.size() / 2, &made) != nullptr) {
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

EncodedOutput::~EncodedOutput() { Abandon(); }

bool EncodedOutput::Open(const std::string& path, AudioFormat format, const SongTags& tags, std::string& error) {
  State& s = *state_;
  s.sndfile = Functions<Sndfile>(CHIPTAPE_SNDFILE_SONAME, error);
  if (s.sndfile == nullptr) return false;
  if (format == AudioFormat::kOpus) {
    s.soxr = Functions<Soxr>(CHIPTAPE_SOXR_SONAME, error);
    if (s.soxr == nullptr) return false;
  }
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = format == AudioFormat::kOpus ? kOpusRate : static_cast<int>(kOutputRate);
  info.format = SndfileFormat(format);
  const int fd = s.place.Open(path, error);
  if (fd < 0) return false;
  s.out.stream.Adopt(fd, 1);
  if (format == AudioFormat::kMp3) {
    const std::vector<uint8_t> tag = Id3v2Tag(tags);
    if (!tag.empty() && !s.out.stream.Write(tag.data(), tag.size())) {
      error = s.out.stream.error();
      Abandon();
      return false;
    }
    s.out.base = tag.size();
  }
  s.file = s.sndfile->sf_open_virtual(const_cast<SF_VIRTUAL_IO*>(&kStreamIo), SFM_WRITE, &info, &s.out);
  if (s.file == nullptr) {
    s.Failed(s.sndfile->sf_strerror(nullptr));
    error = s.failure;
    Abandon();
    return false;
  }
  const std::pair<int, const std::string*> strings[] = {
      {SF_STR_TITLE, &tags.title}, {SF_STR_ALBUM, &tags.album},
      {SF_STR_ARTIST, &tags.artist}, {SF_STR_COPYRIGHT, &tags.copyright}};
  for (const auto& [id, text] : strings) {
    if (!text->empty()) s.sndfile->sf_set_string(s.file, id, text->c_str());
  }
  if (tags.track != 0) s.sndfile->sf_set_string(s.file, SF_STR_TRACKNUMBER, std::to_string(tags.track).c_str());
  if (format == AudioFormat::kOpus) {
    soxr_error_t failed = nullptr;
    const soxr_io_spec_t io = s.soxr->soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    const soxr_quality_spec_t quality = s.soxr->soxr_quality_spec(SOXR_HQ, 0);
    s.resampler = s.soxr->soxr_create(kOutputRate, kOpusRate, 2, &failed, &io, &quality, nullptr);
    if (s.resampler == nullptr) {
      error = failed != nullptr ? failed : "the resampler cannot be made";
      Abandon();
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
    s.soxr->soxr_delete(s.resampler);
    s.resampler = nullptr;
  }
  const int closed = s.sndfile->sf_close(s.file);
  s.file = nullptr;
  if (closed != 0) s.Failed(s.sndfile->sf_error_number(closed));
  if (!s.out.stream.Close()) s.Failed(s.out.stream.error());
  // A stop signal that cut a write to a pipe short is no failure: the
  // stream ends there, as a stopped one does.
  const bool stopped = s.out.stream.stopped() && s.out.stream.error().empty();
  if (stopped) s.failure.clear();
  if (s.failure.empty() && s.place.Commit(s.failure)) return true;
  s.place.Abandon();
  error = s.failure;
  return false;
}

void EncodedOutput::Abandon() {
  State& s = *state_;
  if (s.resampler != nullptr) s.soxr->soxr_delete(s.resampler);
  s.resampler = nullptr;
  if (s.file != nullptr) s.sndfile->sf_close(s.file);
  s.file = nullptr;
  s.out.stream.Close();
  s.place.Abandon();
}

}  // namespace chiptape
