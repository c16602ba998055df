// Whole-file reading for the loaders, with the system's reason on failure.
#include "common/read_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace chiptape {

bool ReadFileBytes(const char* path, size_t max_bytes, std::vector<uint8_t>& bytes,
                   std::string& error) {
  bytes.clear();
  if (path == nullptr || *path == '\0') {
    error = "no file name given";
    return false;
  }
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  // fopen succeeds on a directory on Linux; the read would then fail with an
  // unhelpful reason, so say what it is.
  struct stat info {};
  if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    error = std::strerror(EISDIR);
    return false;
  }
  // A regular file's size names the first read (one byte more, to see that
  // it ends there); whatever it really holds is read in chunks after that.
  constexpr size_t kChunk = 64 * 1024;
  size_t first = kChunk;
  if (S_ISREG(info.st_mode) && info.st_size >= 0) first = static_cast<size_t>(info.st_size) + 1;
  bool failed = false;
  while (bytes.size() < max_bytes) {
    size_t want = std::min(bytes.empty() ? first : kChunk, max_bytes - bytes.size());
    size_t old_size = bytes.size();
    bytes.resize(old_size + want);
    size_t got = std::fread(bytes.data() + old_size, 1, want, file);
    bytes.resize(old_size + got);
    if (got < want) {
      failed = std::ferror(file) != 0;
      break;
    }
  }
  if (failed) {
    error = std::strerror(errno ? errno : EIO);
    std::fclose(file);
    bytes.clear();
    return false;
  }
  std::fclose(file);
  return true;
}

bool CheckRegularFile(const char* path, std::string& error) {
  struct stat info {};
  if (stat(path, &info) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (S_ISREG(info.st_mode)) return true;
  error = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file";
  return false;
}

}  // namespace chiptape
