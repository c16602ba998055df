// Where a file that is only usable whole is written: a regular file (or a
// name not yet taken) under a temporary name in the same folder, renamed over
// its own name once complete, so that a failure leaves nothing under that
// name and an older file there stays as it was; a device, a pipe or
// standard output is written as itself, since it cannot be renamed over.
#pragma once

#include <string>

namespace chiptape {

class PlacedFile {
 public:
  PlacedFile() = default;
  PlacedFile(const PlacedFile&) = delete;
  PlacedFile& operator=(const PlacedFile&) = delete;
  // Abandons a temporary not yet put in place.
  ~PlacedFile();

  // Opens what path ("-": standard output) is written through, and returns
  // its descriptor, the caller's to close; -1 with the system's reason in
  // error. A file that replaces one keeps the older one's permissions.
  int Open(const std::string& path, std::string& error);
  // Once the descriptor is closed: renames the temporary over the file's
  // name. False with the system's reason (the temporary then removed).
  bool Commit(std::string& error);
  // Removes the temporary; nothing for a file written as itself.
  void Abandon();

  // Whether the file is written under a temporary name.
  bool temporary() const { return !temporary_path_.empty(); }

 private:
  std::string final_path_;
  std::string temporary_path_;
};

// Writes bytes as the file at path ("-": standard output), through a
// PlacedFile: a regular file appears only whole. False with the system's
// reason in error, nothing left under the name.
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error);

// Makes the folders above path that are missing (for an -o pattern's
// names); false with the system's reason in error.
bool MakeFoldersFor(const std::string& path, std::string& error);

}  // namespace chiptape
