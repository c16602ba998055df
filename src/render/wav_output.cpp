// Streams frames into a RIFF WAVE file. Only the header's two sizes depend on
// the length, so a file stopped early is made valid by rewriting them.
#include "render/wav_output.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kHeaderBytes = 44;
constexpr uint32_t kBytesPerFrame = 4;

void PutU16(uint8_t* p, uint32_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
}

void PutU32(uint8_t* p, uint32_t v) {
  PutU16(p, v & 0xFFFF);
  PutU16(p + 2, v >> 16);
}

std::string Reason() { return std::strerror(errno != 0 ? errno : EIO); }

}  // namespace

void FormatWavHeader(uint64_t frames, uint8_t header[44]) {
  uint32_t data_bytes = static_cast<uint32_t>(frames * kBytesPerFrame);
  std::memcpy(header, "RIFF", 4);
  PutU32(header + 4, 36 + data_bytes);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  PutU32(header + 16, 16);
  PutU16(header + 20, 1);  // PCM
  PutU16(header + 22, 2);
  PutU32(header + 24, 44100);
  PutU32(header + 28, 44100 * kBytesPerFrame);
  PutU16(header + 32, kBytesPerFrame);
  PutU16(header + 34, 16);
  std::memcpy(header + 36, "data", 4);
  PutU32(header + 40, data_bytes);
}

bool StreamIsSeekable(std::FILE* stream) {
  struct stat info {};
  return fstat(fileno(stream), &info) == 0 && S_ISREG(info.st_mode) && std::ftell(stream) == 0;
}

bool OpenWavOutput(WavOutput& out, const std::string& path, uint64_t declared_frames,
                   std::string& error) {
  out = WavOutput{};
  out.path = path;
  out.declared_frames = declared_frames;
  errno = 0;
  out.file = path == "-" ? stdout : std::fopen(path.c_str(), "wb");
  if (out.file == nullptr) {
    error = Reason();
    return false;
  }
  // Only a regular file can take the header again; a pipe or a terminal
  // gets the declared length, so the caller must declare it exactly.
  out.seekable = StreamIsSeekable(out.file);
  // Large writes: at thousands of times real time the system calls for the
  // default buffer's 4 KB pieces cost as much as the rendering.
  constexpr size_t kBufferBytes = size_t{1} << 18;
  out.buffer = std::make_unique<char[]>(kBufferBytes);
  std::setvbuf(out.file, out.buffer.get(), _IOFBF, kBufferBytes);
  uint8_t header[kHeaderBytes];
  FormatWavHeader(declared_frames, header);
  if (std::fwrite(header, 1, kHeaderBytes, out.file) != kHeaderBytes) {
    error = Reason();
    return false;
  }
  return true;
}

bool WriteWavFrames(WavOutput& out, const StereoFrame* frames, uint32_t count, std::string& error) {
  static_assert(sizeof(StereoFrame) == kBytesPerFrame);
  if constexpr (std::endian::native == std::endian::little) {
    // The frames' own bytes are the file's.
    errno = 0;
    if (std::fwrite(frames, kBytesPerFrame, count, out.file) != count) {
      error = Reason();
      return false;
    }
    out.frames += count;
    return true;
  }
  uint8_t bytes[kBlockFrames * kBytesPerFrame];
  while (count > 0) {
    uint32_t n = count < kBlockFrames ? count : kBlockFrames;
    for (uint32_t i = 0; i < n; ++i) {
      PutU16(bytes + i * 4, static_cast<uint16_t>(frames[i].left));
      PutU16(bytes + i * 4 + 2, static_cast<uint16_t>(frames[i].right));
    }
    errno = 0;
    if (std::fwrite(bytes, kBytesPerFrame, n, out.file) != n) {
      error = Reason();
      return false;
    }
    out.frames += n;
    frames += n;
    count -= n;
  }
  return true;
}

bool CloseWavOutput(WavOutput& out, std::string& error) {
  if (out.file == nullptr) return true;
  bool ok = true;
  errno = 0;
  if (out.seekable && out.frames != out.declared_frames) {
    uint8_t header[kHeaderBytes];
    FormatWavHeader(out.frames, header);
    ok = std::fseek(out.file, 0, SEEK_SET) == 0 &&
         std::fwrite(header, 1, kHeaderBytes, out.file) == kHeaderBytes;
  }
  ok = std::fflush(out.file) == 0 && ok;
  if (!ok) error = Reason();
  if (out.file != stdout) {
    if (std::fclose(out.file) != 0 && ok) {
      error = Reason();
      ok = false;
    }
  }
  out.file = nullptr;
  return ok;
}
