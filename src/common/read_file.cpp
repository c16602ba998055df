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

}  // namespace

// The room of a FileBytes as a read fills it: taken without zeroing, and
// only when what it has is too small.
struct FileRoom {
  FileBytes& bytes;
  // Room for `room` bytes, holding bytes[0, kept) as they were.
  uint8_t* Grow(size_t kept, size_t room) {
    if (room > bytes.room_) {
      std::unique_ptr<uint8_t[]> grown = std::make_unique_for_overwrite<uint8_t[]>(room);
      if (kept != 0) std::memcpy(grown.get(), bytes.bytes_.get(), kept);
      bytes.bytes_ = std::move(grown);
      bytes.room_ = room;
    }
    return bytes.bytes_.get();
  }
  void End(size_t size) { bytes.size_ = size; }
};

namespace {

// The same room in a vector, which zeroes what it grows by (its rule); the
// vector ends the size of what was read.
struct VectorRoom {
  std::vector<uint8_t>& bytes;
  uint8_t* Grow(size_t, size_t room) {
    bytes.resize(room);
    return bytes.data();
  }
  void End(size_t size) { bytes.resize(size); }
};

// The read both forms share: into room.Grow's bytes; the size read in size.
template <typename Room>
bool ReadInto(const char* path, size_t max_bytes, bool regular_only, Room room, std::string& error) {
  size_t size = 0;
  room.End(0);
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
  size_t limit = std::min(regular ? reported + 1 : kChunk, max_bytes);
  uint8_t* data = room.Grow(0, limit);
  while (size < max_bytes) {
    if (size == limit) {
      limit = std::min(limit + kChunk, max_bytes);
      data = room.Grow(size, limit);
    }
    const ssize_t got = read(file.fd, data + size, limit - size);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      room.End(0);
      return false;
    }
    if (got == 0) break;
    size += static_cast<size_t>(got);
    // Short of the byte past the end fstat gave: the file ends where it
    // said, with no read more to find that out. A file that grew since
    // fills its room, and the reads go on.
    if (regular && size == reported && size < limit) break;
  }
  room.End(size);
  return true;
}

}  // namespace

void FileBytes::Assign(const uint8_t* data, size_t size) {
  FileRoom room{*this};
  if (size != 0) std::memcpy(room.Grow(0, size), data, size);
  room.End(size);
}

bool ReadFileBytes(const char* path, size_t max_bytes, FileBytes& bytes, std::string& error,
                   bool regular_only) {
  return ReadInto(path, max_bytes, regular_only, FileRoom{bytes}, error);
}

bool ReadFileBytes(const char* path, size_t max_bytes, std::vector<uint8_t>& bytes,
                   std::string& error) {
  bytes.clear();
  return ReadInto(path, max_bytes, false, VectorRoom{bytes}, error);
}

}  // namespace chiptape
