// Records register writes as text while a render runs. The bus hook is a
// plain function, so the open trace is this file's one static instance.
#include "render/render_trace.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "playback/player_loop.h"

namespace {

struct TraceState {
  std::FILE* file = nullptr;
  uint64_t frame_limit = 0;
  int failure = 0;  // errno of the first failed write, 0 when none
};

TraceState Trace;

int FormatInto(char* line, size_t size, uint64_t frames, uint16_t address, uint8_t value) {
  return std::snprintf(line, size, "%" PRIu64 " $%04x $%02x", frames, static_cast<unsigned>(address),
                       static_cast<unsigned>(value));
}

}  // namespace

std::string FormatTraceLine(uint64_t frames, uint16_t address, uint8_t value) {
  char line[48];
  FormatInto(line, sizeof line, frames, address, value);
  return line;
}

bool OpenTrace(const std::string& path, uint64_t frame_limit, std::string& error) {
  errno = 0;
  Trace = TraceState{};
  Trace.file = std::fopen(path.c_str(), "w");
  if (Trace.file == nullptr) {
    error = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  Trace.frame_limit = frame_limit;
  return true;
}

void TraceWrite(uint16_t address, uint8_t value) {
  if (Trace.file == nullptr || Trace.failure != 0 || FramesRendered() >= Trace.frame_limit) return;
  char line[48];
  int length = FormatInto(line, sizeof line - 1, FramesRendered(), address, value);
  line[length++] = '\n';
  errno = 0;
  if (std::fwrite(line, 1, static_cast<size_t>(length), Trace.file) != static_cast<size_t>(length)) {
    Trace.failure = errno != 0 ? errno : EIO;
  }
}

bool CloseTrace(std::string& error) {
  if (Trace.file == nullptr) return true;
  errno = 0;
  if (std::fflush(Trace.file) != 0 && Trace.failure == 0) Trace.failure = errno != 0 ? errno : EIO;
  if (std::fclose(Trace.file) != 0 && Trace.failure == 0) Trace.failure = errno != 0 ? errno : EIO;
  Trace.file = nullptr;
  if (Trace.failure == 0) return true;
  error = std::strerror(Trace.failure);
  return false;
}

void ResetTrace() {
  if (Trace.file != nullptr) std::fclose(Trace.file);
  Trace = TraceState{};
}
