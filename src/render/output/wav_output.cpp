// Streams frames into a RIFF WAVE file. Only the header's two sizes depend on
// the length, so a file stopped early, or one that ran out of room, is made
// valid by rewriting them.
#include "render/output/wav_output.h"

#include <bit>
#include <cstring>
#include <unistd.h>

namespace chiptape {

namespace {

void PutU16(uint8_t* p, uint32_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
}

void PutU32(uint8_t* p, uint32_t v) {
  PutU16(p, v & 0xFFFF);
  PutU16(p + 2, v >> 16);
}

}  // namespace

void FormatWavHeader(uint64_t frames, uint8_t header[44]) {
  uint32_t data_bytes = static_cast<uint32_t>(frames * kWavFrameBytes);
  std::memcpy(header, "RIFF", 4);
  PutU32(header + 4, 36 + data_bytes);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  PutU32(header + 16, 16);
  PutU16(header + 20, 1);  // PCM
  PutU16(header + 22, 2);
  PutU32(header + 24, kOutputRate);
  PutU32(header + 28, kOutputRate * kWavFrameBytes);
  PutU16(header + 32, kWavFrameBytes);
  PutU16(header + 34, 16);
  std::memcpy(header + 36, "data", 4);
  PutU32(header + 40, data_bytes);
}

bool StreamIsSeekable(std::FILE* stream) { return DescriptorIsSeekable(fileno(stream)); }

bool OpenWavOutput(WavOutput& out, const std::string& path, uint64_t declared_frames,
                   std::string& error) {
  out.stream = std::make_unique<OutputStream>();
  out.path = path;
  out.declared_frames = declared_frames;
  out.frames = 0;
  // The header is a whole number of frames, so frames end where units do.
  static_assert(kWavHeaderBytes % kWavFrameBytes == 0);
  if (!out.stream->Open(path, kWavFrameBytes)) {
    error = out.stream->error();
    return false;
  }
  // Only a regular file can take the header again; a pipe or a terminal
  // gets the declared length, so the caller must declare it exactly.
  out.seekable = out.stream->seekable();
  uint8_t header[kWavHeaderBytes];
  FormatWavHeader(declared_frames, header);
  if (!out.stream->Write(header, kWavHeaderBytes)) {
    error = out.stream->error();
    return false;
  }
  return true;
}

bool WriteWavFrames(WavOutput& out, const StereoFrame* frames, uint32_t count, std::string& error) {
  static_assert(sizeof(StereoFrame) == kWavFrameBytes);
  if constexpr (std::endian::native == std::endian::little) {
    // The frames' own bytes are the file's.
    if (!out.stream->Write(frames, size_t{count} * kWavFrameBytes)) {
      error = out.stream->error();
      return false;
    }
    out.frames += count;
    return true;
  }
  uint8_t bytes[kBlockFrames * kWavFrameBytes];
  while (count > 0) {
    uint32_t n = count < kBlockFrames ? count : kBlockFrames;
    for (uint32_t i = 0; i < n; ++i) {
      PutU16(bytes + i * 4, static_cast<uint16_t>(frames[i].left));
      PutU16(bytes + i * 4 + 2, static_cast<uint16_t>(frames[i].right));
    }
    if (!out.stream->Write(bytes, n * kWavFrameBytes)) {
      error = out.stream->error();
      return false;
    }
    out.frames += n;
    frames += n;
    count -= n;
  }
  return true;
}

namespace {

// After a failure: the file cut to the whole frames the system took and its
// header set to them, as a stop leaves it; one that did not take even the
// header is removed. False when nothing is left.
bool KeepWhatWasWritten(WavOutput& out) {
  OutputStream& s = *out.stream;
  const uint64_t bytes = s.bytes_out();
  if (bytes < kWavHeaderBytes) {
    if (out.path != "-") unlink(out.path.c_str());
    return false;
  }
  const uint64_t frames = (bytes - kWavHeaderBytes) / kWavFrameBytes;
  s.Truncate(kWavHeaderBytes + frames * kWavFrameBytes);
  uint8_t header[kWavHeaderBytes];
  FormatWavHeader(frames, header);
  s.Overwrite(0, header, kWavHeaderBytes);
  return true;
}

}  // namespace

bool CloseWavOutput(WavOutput& out, std::string& error) {
  if (out.stream == nullptr) return true;
  OutputStream& s = *out.stream;
  bool ok = s.Flush() || s.stopped();
  if (ok && out.seekable && out.frames != out.declared_frames) {
    uint8_t header[kWavHeaderBytes];
    FormatWavHeader(out.frames, header);
    ok = s.WriteAt(0, header, kWavHeaderBytes);
  }
  out.kept = out.seekable && out.path != "-";
  if (!s.error().empty() && out.seekable) out.kept = KeepWhatWasWritten(out) && out.kept;
  ok = s.Close() && ok;
  if (!ok) error = s.error();
  if (!ok || s.stopped()) {
    const uint64_t bytes = s.bytes_out();
    out.frames = bytes > kWavHeaderBytes ? (bytes - kWavHeaderBytes) / kWavFrameBytes : 0;
  }
  out.stream.reset();
  return ok;
}

}  // namespace chiptape
