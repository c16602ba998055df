// Reads a whole file into memory. The loaders work on bytes in memory; this is
// the thin layer between them and the file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace chiptape {

// A file's bytes as ReadFileBytes leaves them. Its room is taken without
// being zeroed first (the read fills it), and kept for the next file read
// into it: a loader that reads many files into one FileBytes takes new memory
// only for a file larger than all before it.
class FileBytes {
 public:
  const uint8_t* data() const { return bytes_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Makes these bytes a copy of data[0, size), for bytes that come from
  // somewhere other than a file.
  void Assign(const uint8_t* data, size_t size);

 private:
  friend struct FileRoom;
  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_ = 0;
  size_t room_ = 0;
};

// Reads at most max_bytes of the file at path into bytes (a longer file is cut
// there). On failure returns false and sets error to the system's reason
// ("No such file or directory", "Is a directory", ...); bytes is then empty.
// With regular_only, anything but a regular file (through symbolic links) is
// refused with "not a regular file" before a byte of it is read, and a FIFO
// with no writer does not hold the open up.
bool ReadFileBytes(const char* path, size_t max_bytes, FileBytes& bytes, std::string& error,
                   bool regular_only = false);
// The same read into a vector, for the loaders that keep one.
bool ReadFileBytes(const char* path, size_t max_bytes, std::vector<uint8_t>& bytes,
                   std::string& error);

}  // namespace chiptape
