// Whole-file reading for the loaders, with the system's reason on failure:
// one open, one fstat, and for a regular file one read into room of the size
// fstat gives, one byte more (to see that it ends there).
#include "common/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace chiptape {

namespace {

// The room a read of a file of unknown size starts with, and grows by.
constexpr size_t kChunk = 64 * 1024;

// Closes the file on every way out.
struct OpenFile {
  int fd;
  ~OpenFile() {
    if (fd >= 0) close(fd);
  }
};

// room bytes at least, holding bytes[0, kept) as they were.
std::unique_ptr<uint8_t[]> Grown(std::unique_ptr<uint8_t[]> bytes, size_t kept, size_t room) {
  std::unique_ptr<uint8_t[]> grown = std::make_unique_for_overwrite<uint8_t[]>(room);
  if (kept != 0) std::memcpy(grown.get(), bytes.get(), kept);
  return grown;
}

}  // namespace

void FileBytes::Assign(const uint8_t* data, size_t size) {
  bytes_ = std::make_unique_for_overwrite<uint8_t[]>(size);
  if (size != 0) std::memcpy(bytes_.get(), data, size);
  size_ = size;
}

bool ReadFileBytes(const char* path, size_t max_bytes, FileBytes& bytes, std::string& error,
                   bool regular_only) {
  bytes.bytes_.reset();
  bytes.size_ = 0;
  if (path == nullptr || *path == '\0') {
    error = "no file name given";
    return false;
  }
  // O_NONBLOCK only lets a FIFO's open return at once, to be refused; a
  // regular file's reads do not heed it.
  const OpenFile file{open(path, O_RDONLY | O_CLOEXEC | (regular_only ? O_NONBLOCK | O_NOCTTY : 0))};
  if (file.fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // A directory opens on Linux; the read would then fail with an unhelpful
  // reason, so say what it is.
  struct stat info {};
  const bool known = fstat(file.fd, &info) == 0;
  if (known && S_ISDIR(info.st_mode)) {
    error = std::strerror(EISDIR);
    return false;
  }
  const bool regular = known && S_ISREG(info.st_mode);
  if (regular_only && !regular) {
    error = known ? "not a regular file" : std::strerror(errno);
    return false;
  }
  const size_t reported = regular && info.st_size >= 0 ? static_cast<size_t>(info.st_size) : 0;
  size_t room = std::min(regular ? reported + 1 : kChunk, max_bytes);
  std::unique_ptr<uint8_t[]> data = std::make_unique_for_overwrite<uint8_t[]>(std::max<size_t>(room, 1));
  size_t size = 0;
  while (size < max_bytes) {
    if (size == room) {
      room = std::min(room + kChunk, max_bytes);
      data = Grown(std::move(data), size, room);
    }
    const ssize_t got = read(file.fd, data.get() + size, room - size);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      return false;
    }
    if (got == 0) break;
    size += static_cast<size_t>(got);
    // Short of the byte past the end fstat gave: the file ends where it
    // said, with no read more to find that out. A file that grew since
    // fills its room, and the reads go on.
    if (regular && size == reported && size < room) break;
  }
  bytes.bytes_ = std::move(data);
  bytes.size_ = size;
  return true;
}

bool ReadFileBytes(const char* path, size_t max_bytes, std::vector<uint8_t>& bytes,
                   std::string& error) {
  FileBytes read;
  bytes.clear();
  if (!ReadFileBytes(path, max_bytes, read, error)) return false;
  bytes.assign(read.data(), read.data() + read.size());
  return true;
}

}  // namespace chiptape
