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
  unit_ = unit == 0 ? 1 : unit;
  errno = 0;
  if (path == "-") {
    fd_ = STDOUT_FILENO;
  } else {
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    owned_ = fd_ >= 0;
  }
  if (fd_ < 0) return Fail();
  seekable_ = DescriptorIsSeekable(fd_);
  buffer_.reserve(kBufferBytes);
  return true;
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
  if (!Flush()) return false;
  errno = 0;
  if (lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return Fail();
  const uint64_t out = bytes_out_;
  bool ok = WriteOut(static_cast<const uint8_t*>(data), size);
  bytes_out_ = out;
  errno = 0;
  if (ok && lseek(fd_, 0, SEEK_END) < 0) return Fail();
  return ok;
}

bool OutputStream::Close() {
  if (fd_ < 0) return error_.empty();
  bool ok = buffer_.empty() || Flush();
  if (owned_) {
    errno = 0;
    if (close(fd_) != 0 && ok) ok = Fail();
  }
  fd_ = -1;
  owned_ = false;
  return ok || (stopped_ && error_.empty());
}

}  // namespace chiptape
