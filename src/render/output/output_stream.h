// An output file or standard output, written through its descriptor with a
// buffer of its own, so that a stop signal that interrupts a write blocked
// on a full pipe is told apart from a failure, and the stream still ends on
// a whole frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace chiptape {

class OutputStream {
 public:
  OutputStream() = default;
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;
  ~OutputStream();

  // Creates or truncates path, or takes standard output for "-". unit: the
  // size of a frame; a stopped stream ends on a multiple of it. False with
  // the system's reason in error() when it cannot be opened.
  bool Open(const std::string& path, size_t unit);
  // Takes fd, open for writing, as Open takes a file it opened (closed by
  // Close unless it is standard output).
  void Adopt(int fd, size_t unit);
  // A regular file at its start: one whose beginning can be written again.
  bool seekable() const { return seekable_; }

  // Appends bytes, handing them to the system once the buffer is full.
  // False on a failure (error() set) or once a stop signal ended the
  // writing (stopped()); nothing more is written after either.
  bool Write(const void* data, size_t size);
  // Hands the buffer to the system; false as Write.
  bool Flush();
  // Hands over the buffer, then writes bytes at offset of a seekable stream,
  // over bytes already written; false as Write.
  bool WriteAt(uint64_t offset, const void* data, size_t size);
  // Writes bytes at offset of a seekable stream, within the bytes the
  // system took, even after a failure (as when a file that ran out of room
  // gets its header corrected). False (error() set if it was not) when even
  // that fails.
  bool Overwrite(uint64_t offset, const void* data, size_t size);
  // Cuts a seekable stream's file to size bytes, at most bytes_out(); false
  // as Overwrite. What the buffer holds is dropped.
  bool Truncate(uint64_t size);
  // Flushes and closes (standard output is flushed and left open). Always
  // closes, even after a failure.
  bool Close();

  bool stopped() const { return stopped_; }
  const std::string& error() const { return error_; }
  // Bytes the system took, and bytes taken in by Write so far.
  uint64_t bytes_out() const { return bytes_out_; }
  uint64_t bytes_in() const { return bytes_in_; }

 private:
  bool WriteOut(const uint8_t* data, size_t size);
  bool Fail();
  bool Pwrite(uint64_t offset, const uint8_t* data, size_t size);

  int fd_ = -1;
  bool owned_ = false;
  bool seekable_ = false;
  size_t unit_ = 1;
  std::vector<uint8_t> buffer_;
  uint64_t bytes_out_ = 0;
  uint64_t bytes_in_ = 0;
  bool stopped_ = false;
  std::string error_;
};

// Whether a stream on descriptor fd could take its beginning again: a
// regular file at its start.
bool DescriptorIsSeekable(int fd);

}  // namespace chiptape
