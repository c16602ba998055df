// Where the bundled sets lie relative to the program. CHIPTAPE_DATA_FROM_BIN
// is the installed data folder relative to the installed program folder.
#include "kit/bundled_sets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace chiptape {

#ifndef CHIPTAPE_DATA_FROM_BIN
#define CHIPTAPE_DATA_FROM_BIN "../share/chiptape"
#endif

namespace {

// Each bundled set's configuration, relative to the data folder. The build
// tree holds the same folders at its top.
constexpr struct {
  const char* name;
  const char* config;
} kBundledSets[] = {
    {"demo", "demo/instruments.cfg"},
    {"gm", "gm/set.cfg"},
};

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  std::string exe(path, static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "" : exe.substr(0, slash);
}

}  // namespace

std::vector<BundledSet> FindBundledSetsFrom(const std::string& program_folder) {
  std::vector<BundledSet> found;
  if (program_folder.empty()) return found;
  const std::string roots[] = {program_folder + "/" + CHIPTAPE_DATA_FROM_BIN, program_folder};
  for (const auto& set : kBundledSets) {
    for (const std::string& root : roots) {
      const std::string config = root + "/" + set.config;
      if (IsFile(config)) {
        char resolved[PATH_MAX];
        found.push_back({set.name, realpath(config.c_str(), resolved) ? resolved : config});
        break;
      }
    }
  }
  return found;
}

std::vector<BundledSet> FindBundledSets() { return FindBundledSetsFrom(ProgramFolder()); }

}  // namespace chiptape
