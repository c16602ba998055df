// The instrument sets that come with chiptape, found beside the program: in
// the installed layout (PREFIX/bin and PREFIX/share/chiptape) or in the build
// tree. Only the program's own location is used, never the working folder
// or the environment.
#pragma once

#include <string>
#include <vector>

namespace chiptape {

struct BundledSet {
  std::string name;    // "demo", "gm"
  std::string config;  // the configuration's path
};

// The bundled sets present, looked up from the folder holding the running
// program: first under its ../share/chiptape (as installed), then beside it
// (the build tree). A set found in both is listed once, from the first.
std::vector<BundledSet> FindBundledSets();

// The same, from a given program folder (for the tests).
std::vector<BundledSet> FindBundledSetsFrom(const std::string& program_folder);

}  // namespace chiptape
