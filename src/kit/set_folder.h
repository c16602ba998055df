// The folder a set is written into: a temporary one, whose files are moved
// into place only once every one of them is whole, the configuration last;
// so a failed run leaves no set at all (with --force, the old set as it was)
// and never a configuration naming missing or half-written samples.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace chiptape {

class SetFolder {
 public:
  SetFolder() = default;
  SetFolder(const SetFolder&) = delete;
  SetFolder& operator=(const SetFolder&) = delete;
  // Removes the temporary folder and whatever is left in it.
  ~SetFolder();

  // Makes the temporary folder for target: inside target when it is a
  // folder already (so it is on the same disk, whatever is mounted where),
  // else beside it, with the folders above target made when missing. False
  // with the system's reason.
  bool Begin(const std::filesystem::path& target, std::string& error);
  // Writes bytes as the file name in the temporary folder. False with the
  // system's reason; a file half written stays in the temporary folder.
  bool Write(const std::string& name, const std::string& bytes, std::string& error);
  // Moves the files written into target, last after all the others (target
  // as a whole when it did not exist). False with the system's reason, and
  // failed the name of the file that could not be moved.
  bool Commit(const std::string& last, std::string& failed, std::string& error);

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  bool inside_ = false;  // the temporary is in target, which existed
  std::vector<std::string> names_;
};

}  // namespace chiptape
