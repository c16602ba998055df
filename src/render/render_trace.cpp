// Records register writes as text while a render runs.
#include "render/render_trace.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

namespace chiptape {

namespace {

// Formats register writes as text lines and streams them to a file or to standard output.
// OnBusWrite records nothing until Open has succeeded, and takes the frame count as 0 until Follow
// names a machine. The first error stays in failure_, which silences later writes until Close
// reports it.
int FormatInto(char* line, size_t size, uint64_t frames, uint16_t address, uint8_t value) {
  return std::snprintf(line, size, "%" PRIu64 " $%04x $%02x", frames, static_cast<unsigned>(address),
                       static_cast<unsigned>(value));
}

}  // namespace

std::string FormatTraceLine(uint64_t frames, uint16_t address, uint8_t value) {
  // The longest line is 20 digits plus " $ffff $ff", 30 characters, so it fits with its
  // terminator.
  char line[48];
  FormatInto(line, sizeof line, frames, address, value);
  return line;
}

TraceFile::~TraceFile() {
  if (file_ != nullptr && file_ != stdout) std::fclose(file_);
}

bool TraceFile::Open(const std::string& path, uint64_t frame_limit, std::string& error) {
  errno = 0;
  failure_ = 0;
  file_ = path == "-" ? stdout : std::fopen(path.c_str(), "w");
  if (file_ == nullptr) {
    error = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  frame_limit_ = frame_limit;
  return true;
}

void TraceFile::OnBusWrite(uint16_t address, uint8_t value) {
  const uint64_t frames = machine_ != nullptr ? machine_->pass.frames_rendered : 0;
  if (file_ == nullptr || failure_ != 0 || frames >= frame_limit_) return;
  char line[48];
  // One byte is held back so that the newline, which replaces the terminator, still fits.
  int length = FormatInto(line, sizeof line - 1, frames, address, value);
  line[length++] = '\n';
  errno = 0;
  if (std::fwrite(line, 1, static_cast<size_t>(length), file_) != static_cast<size_t>(length)) {
    failure_ = errno != 0 ? errno : EIO;
  }
}

bool TraceFile::Close(std::string& error) {
  if (file_ == nullptr) return true;
  errno = 0;
  if (std::fflush(file_) != 0 && failure_ == 0) failure_ = errno != 0 ? errno : EIO;
  // Standard output belongs to the whole process, so it is flushed but left open.
  if (file_ != stdout && std::fclose(file_) != 0 && failure_ == 0) failure_ = errno != 0 ? errno : EIO;
  file_ = nullptr;
  if (failure_ == 0) return true;
  error = std::strerror(failure_);
  return false;
}

}  // namespace chiptape
