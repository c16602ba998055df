// Reads a whole file into memory. The loaders work on bytes in memory; this is
// the thin layer between them and the file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace chiptape {

// Reads at most max_bytes of the file at path into bytes (a longer file is cut
// there). On failure returns false and sets error to the system's reason
// ("No such file or directory", "Is a directory", ...); bytes is then empty.
bool ReadFileBytes(const char* path, size_t max_bytes, std::vector<uint8_t>& bytes,
                   std::string& error);

// Whether path names a regular file (through symbolic links). When not, error
// gets the system's reason, "Is a directory", or "not a regular file".
bool CheckRegularFile(const char* path, std::string& error);

}  // namespace chiptape
