// Buffered writes through write(2). A write that a signal interrupts is
// tried again, unless the signal asked to stop: then the frame under way is
// finished (a few bytes, which the reader takes as it goes on reading) and
// the rest dropped.
#include "render/output/output_stream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/stop_signals.h"

namespace chiptape {

namespace {

// Large writes: at thousands of times real time the system calls for small
// pieces cost as much as the rendering.
constexpr size_t kBufferBytes = 1 << 18;

}  // namespace

bool DescriptorIsSeekable(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && lseek(fd, 0, SEEK_CUR) == 0;
}

OutputStream::~OutputStream() { Close(); }

bool OutputStream::Fail() {
  error_ = std::strerror(errno != 0 ? errno : EIO);
  return false;
}

bool OutputStream::Open(const std::string& path, size_t unit) {
  errno = 0;
  const int fd = path == "-" ? STDOUT_FILENO : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    unit_ = unit == 0 ? 1 : unit;
    return Fail();
  }
  Adopt(fd, unit);
  return true;
}

void OutputStream::Adopt(int fd, size_t unit) {
  unit_ = unit == 0 ? 1 : unit;
  fd_ = fd;
  owned_ = fd != STDOUT_FILENO;
  seekable_ = DescriptorIsSeekable(fd_);
  buffer_.reserve(kBufferBytes);
}

bool OutputStream::WriteOut(const uint8_t* data, size_t size) {
  while (size > 0) {
    errno = 0;
    ssize_t n = write(fd_, data, size);
    if (n < 0 && errno != EINTR) return Fail();
    if (n > 0) {
      bytes_out_ += static_cast<uint64_t>(n);
      data += n;
      size -= static_cast<size_t>(n);
    }
    if (size > 0 && StopSignal() != 0) {
      // End on a whole frame: the bytes of the frame under way, whatever
      // interrupts them now.
      size_t rest = static_cast<size_t>((unit_ - bytes_out_ % unit_) % unit_);
      while (rest > 0 && size > 0) {
        errno = 0;
        n = write(fd_, data, rest < size ? rest : size);
        if (n < 0 && errno != EINTR) return Fail();
        if (n > 0) {
          bytes_out_ += static_cast<uint64_t>(n);
          data += n;
          size -= static_cast<size_t>(n);
          rest -= static_cast<size_t>(n);
        }
      }
      stopped_ = true;
      return false;
    }
  }
  return true;
}

bool OutputStream::Write(const void* data, size_t size) {
  if (stopped_ || !error_.empty()) return false;
  bytes_in_ += size;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (buffer_.size() + size > kBufferBytes && !Flush()) return false;
  if (size >= kBufferBytes) return WriteOut(bytes, size);
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  return true;
}

bool OutputStream::Flush() {
  if (stopped_ || !error_.empty()) return false;
  bool ok = WriteOut(buffer_.data(), buffer_.size());
  buffer_.clear();
  return ok;
}

bool OutputStream::WriteAt(uint64_t offset, const void* data, size_t size) {
  return Flush() && Overwrite(offset, data, size);
}

bool OutputStream::Overwrite(uint64_t offset, const void* data, size_t size) {
  if (fd_ < 0 || !seekable_ || offset + size > bytes_out_) return false;
  return Pwrite(offset, static_cast<const uint8_t*>(data), size);
}

// Over bytes the system took already, so it needs no room. A write that a
// signal interrupts is tried again even when it asks to stop: these are a
// header's few bytes, which a stopped file needs most.
bool OutputStream::Pwrite(uint64_t offset, const uint8_t* data, size_t size) {
  while (size > 0) {
    errno = 0;
    const ssize_t n = pwrite(fd_, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return error_.empty() ? Fail() : false;
    data += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool OutputStream::Truncate(uint64_t size) {
  if (fd_ < 0 || !seekable_ || size > bytes_out_) return false;
  buffer_.clear();
  errno = 0;
  if (ftruncate(fd_, static_cast<off_t>(size)) != 0) return error_.empty() ? Fail() : false;
  bytes_out_ = size;
  return true;
}

bool OutputStream::Close() {
  if (fd_ < 0) return error_.empty();
  bool ok = error_.empty() && (buffer_.empty() || Flush());
  if (owned_) {
    errno = 0;
    if (close(fd_) != 0 && ok) ok = Fail();
  }
  fd_ = -1;
  owned_ = false;
  return ok || (stopped_ && error_.empty());
}

}  // namespace chiptape
