// The temporary beside the file, made with O_EXCL so that two renders (two
// workers, two runs) never share one, and renamed over the name at the end,
// which replaces an older file in one step.
#include "render/output/placed_file.h"

#include <filesystem>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace chiptape {

namespace {

constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_CLOEXEC;
// Names tried before giving up: another process of the same id would have
// to hold them all.
constexpr int kTemporaryNames = 100;

std::string Reason(int error) { return std::strerror(error != 0 ? error : EIO); }

// Attempt n (from 0) at a temporary for path, hidden in its folder:
// "dir/.name.part-PID", then "dir/.name.part-PID-N".
std::string TemporaryNameFor(const std::string& path, int n) {
  const size_t name_start = path.rfind('/') + 1;  // 0 without a folder
  std::string temporary = path;
  temporary.insert(name_start, 1, '.');
  temporary.append(".part-").append(std::to_string(getpid()));
  if (n > 0) temporary.append("-").append(std::to_string(n));
  return temporary;
}

}  // namespace

PlacedFile::~PlacedFile() { Abandon(); }

int PlacedFile::Open(const std::string& path, std::string& error) {
  final_path_ = path;
  temporary_path_.clear();
  if (path == "-") return STDOUT_FILENO;
  struct stat link {}, file {};
  const bool exists = lstat(path.c_str(), &link) == 0;
  const bool reaches = exists && stat(path.c_str(), &file) == 0;
  if (reaches && S_ISREG(file.st_mode) && S_ISLNK(link.st_mode)) {
    // The file the link names is replaced, and the link kept.
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) != nullptr) final_path_ = resolved;
  }
  const bool placed = !exists || (reaches && S_ISREG(file.st_mode));
  errno = 0;
  if (!placed) {
    const int fd = open(path.c_str(), kCreateFlags | O_TRUNC, 0666);
    if (fd < 0) error = Reason(errno);
    return fd;
  }
  int fd = -1;
  for (int n = 0; n < kTemporaryNames && fd < 0; ++n) {
    temporary_path_ = TemporaryNameFor(final_path_, n);
    errno = 0;
    fd = open(temporary_path_.c_str(), kCreateFlags | O_EXCL, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int reason = errno;
    temporary_path_.clear();
    // A folder that takes no new names may still hold a file that can be
    // written: that one is written as itself, as before there were
    // temporaries.
    if (reaches && (reason == EACCES || reason == EPERM)) {
      errno = 0;
      fd = open(final_path_.c_str(), kCreateFlags | O_TRUNC, 0666);
      if (fd >= 0) return fd;
    }
    error = Reason(reason);
    return -1;
  }
  if (reaches) fchmod(fd, file.st_mode & 07777);
  return fd;
}

bool PlacedFile::Commit(std::string& error) {
  if (!temporary()) return true;
  errno = 0;
  if (rename(temporary_path_.c_str(), final_path_.c_str()) != 0) {
    error = Reason(errno);
    Abandon();
    return false;
  }
  temporary_path_.clear();
  return true;
}

void PlacedFile::Abandon() {
  if (!temporary()) return;
  unlink(temporary_path_.c_str());
  temporary_path_.clear();
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error) {
  PlacedFile file;
  const int fd = file.Open(path, error);
  if (fd < 0) return false;
  const char* data = bytes.data();
  size_t left = bytes.size();
  int reason = 0;
  while (left > 0 && reason == 0) {
    errno = 0;
    const ssize_t n = write(fd, data, left);
    if (n > 0) {
      data += n;
      left -= static_cast<size_t>(n);
    } else if (errno != EINTR) {
      reason = errno != 0 ? errno : EIO;
    }
  }
  errno = 0;
  if (fd != STDOUT_FILENO && close(fd) != 0 && reason == 0) reason = errno != 0 ? errno : EIO;
  if (reason != 0) {
    error = Reason(reason);
    return false;
  }
  return file.Commit(error);
}

bool MakeFoldersFor(const std::string& path, std::string& error) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) return true;
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  // Another thread's render may have made it first.
  if (failed && !std::filesystem::is_directory(folder)) {
    error = "cannot make the folder " + folder.string() + ": " + failed.message();
    return false;
  }
  return true;
}

}  // namespace chiptape
