// The temporary folder is made with mkdir, which fails on a name taken, so
// two runs never share one; files are moved with rename, which replaces an
// older file in one step and needs no room on the disk.
#include "kit/set_folder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace chiptape {

namespace fs = std::filesystem;

namespace {

// Names tried before giving up: another process of the same id would have
// to hold them all.
constexpr int kTemporaryNames = 100;

// An errno still at 0 is told as EIO, so a failure never reads as success.
std::string Reason(int error) { return std::strerror(error != 0 ? error : EIO); }

bool WriteAll(int fd, const std::string& bytes) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // Cleared because a write that returns 0 sets no errno; Reason then gives EIO instead of a
    // stale error.
    errno = 0;
    const ssize_t n = write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// Commit empties temporary_ when it succeeds, so this removes only what a failed or abandoned run
// left.
SetFolder::~SetFolder() {
  std::error_code ignored;
  if (!temporary_.empty()) fs::remove_all(temporary_, ignored);
}

bool SetFolder::Begin(const fs::path& target, std::string& error) {
  // A trailing slash leaves the filename empty: "sets/new/" becomes "sets/new", whose last part
  // names the temporary folder below.
  target_ = target.has_filename() ? target : target.parent_path();
  std::error_code ec;
  const fs::file_status status = fs::status(target_, ec);
  fs::path base;
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) {
      error = Reason(ENOTDIR);
      return false;
    }
    inside_ = true;
    base = target_ / ".chiptape-kit";
  } else {
    const fs::path parent = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    fs::create_directories(parent, ec);
    if (ec) {
      error = ec.message();
      return false;
    }
    std::string hidden = target_.filename().string();
    // For target "sets/new" and process 1234 the names tried are "sets/.new.part-1234", then
    // "sets/.new.part-1234-1" and so on.
    hidden.insert(0, 1, '.').append(".part");
    base = parent / hidden;
  }
  for (int n = 0; n < kTemporaryNames; ++n) {
    std::string name = base.string();
    name.append("-").append(std::to_string(getpid()));
    if (n > 0) name.append("-").append(std::to_string(n));
    errno = 0;
    if (mkdir(name.c_str(), 0777) == 0) {
      temporary_ = name;
      return true;
    }
    // Only a name already taken is worth another try; other errors would meet the next name too.
    if (errno != EEXIST) break;
  }
  error = Reason(errno);
  return false;
}

bool SetFolder::Write(const std::string& name, const std::string& bytes, std::string& error) {
  errno = 0;
  // O_EXCL makes a second Write of the same name fail instead of replacing the first.
  const int fd = open((temporary_ / name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = Reason(errno);
    return false;
  }
  bool ok = WriteAll(fd, bytes);
  // Kept before close, which can set errno itself; an error from close counts only when the
  // writing went well.
  int reason = errno;
  errno = 0;
  if (close(fd) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  if (!ok) {
    error = Reason(reason);
    return false;
  }
  names_.push_back(name);
  return true;
}

bool SetFolder::Commit(const std::string& last, std::string& failed, std::string& error) {
  auto move = [&](const fs::path& from, const fs::path& to) {
    errno = 0;
    if (rename(from.c_str(), to.c_str()) == 0) return true;
    error = Reason(errno);
    failed = to.string();
    return false;
  };
  if (!inside_) {
    // One rename puts the whole folder in place, so the order of the files does not matter here.
    if (!move(temporary_, target_)) return false;
    temporary_.clear();
    return true;
  }
  for (const std::string& name : names_) {
    if (name != last && !move(temporary_ / name, target_ / name)) return false;
  }
  // last must have been written too, or this rename fails.
  if (!move(temporary_ / last, target_ / last)) return false;
  // rmdir takes only an empty folder, which this one is once each written file has moved.
  rmdir(temporary_.c_str());
  temporary_.clear();
  return true;
}

}  // namespace chiptape
