// A WAV file written as it renders: 44100 Hz, 16-bit signed little-endian
// stereo. The header is fixed up at the end when the file allows seeking.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "render/output/output_stream.h"
#include "sound/output_ring.h"

namespace chiptape {

constexpr uint32_t kWavHeaderBytes = 44;
constexpr uint32_t kWavFrameBytes = 4;

struct WavOutput {
  std::unique_ptr<OutputStream> stream;
  std::string path;      // as named on the command line; "-" is standard output
  bool seekable = false;
  uint64_t declared_frames = 0;
  uint64_t frames = 0;   // handed to the stream so far; after Close, what the file holds
  bool kept = false;     // after Close: a regular file is left under path, holding frames
};

// The 44-byte header for a file of `frames` frames.
void FormatWavHeader(uint64_t frames, uint8_t header[44]);

// Opens (creates or truncates) path, or takes standard output for "-", and
// writes a header declaring declared_frames. On failure error holds the
// system's reason.
bool OpenWavOutput(WavOutput& out, const std::string& path, uint64_t declared_frames,
                   std::string& error);
// False with the reason in error on a failure, and with error empty when a
// stop signal ended the writing (the stream then ends on a whole frame).
bool WriteWavFrames(WavOutput& out, const StereoFrame* frames, uint32_t count, std::string& error);
// Sets the header to the frames actually written (when the file can seek)
// and closes the file. Always closes, even after a failure. A stop signal
// that cut the last writes short is no failure: frames is then set to the
// whole frames the pipe took. After a failure a regular file is cut to the
// whole frames it took and its header set to them (one that could not take
// its header is removed; kept says which), and error holds the system's
// reason.
bool CloseWavOutput(WavOutput& out, std::string& error);

// Whether the header of a file open on stream could be rewritten at the end:
// a regular file at its start.
bool StreamIsSeekable(std::FILE* stream);

}  // namespace chiptape
