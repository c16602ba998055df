// Where the bundled sets lie relative to the program, and which one a tune
// plays through. CHIPTAPE_DATA_FROM_BIN is the installed data folder relative
// to the installed program folder.
#include "sets/bundled_sets.h"

#include <filesystem>
#include <system_error>

#ifndef CHIPTAPE_DATA_FROM_BIN
// Finds the installed sets by joining each table row's path to two roots worked out from the
// program's folder, then picks one for a tune. Every lookup reads the disk afresh, as no state is
// kept between calls. ChooseSet settles the choice in a fixed order and, on failure, returns an
// empty config with a message naming the folders searched.
#define CHIPTAPE_DATA_FROM_BIN "../share/chiptape"
#endif

namespace chiptape {
namespace fs = std::filesystem;

namespace {

bool IsFile(const fs::path& path) {
  // The overload taking an error code doesn't throw, so a path that can't be examined counts as no
  // file.
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

std::string Resolved(const fs::path& path) {
  // Resolving fails for a path that doesn't exist; the unresolved form is kept so that Looked can
  // still name a missing folder.
  std::error_code error;
  const fs::path resolved = fs::canonical(path, error);
  return error ? path.string() : resolved.string();
}

// The result points into found, so it holds only while that vector lives unchanged.
const BundledSet* Present(const std::vector<BundledSet>& found, std::string_view name) {
  for (const BundledSet& set : found) {
    if (set.name == name) return &set;
  }
  return nullptr;
}

std::string Looked(const std::string& program_folder) {
  const std::vector<std::string> roots = BundledSetRoots(program_folder);
  if (roots.empty()) return "the program's own folder cannot be told";
  // Indexing both is sound because BundledSetRoots gives either no roots or exactly two.
  return "looked in " + Resolved(roots[0]) + " and " + Resolved(roots[1]);
}

}  // namespace

std::string ProgramFolder() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  return error ? "" : exe.parent_path().string();
}

std::vector<std::string> BundledSetRoots(const std::string& program_folder) {
  if (program_folder.empty()) return {};
  return {program_folder + "/" + CHIPTAPE_DATA_FROM_BIN, program_folder};
}

std::vector<BundledSet> FindBundledSetsFrom(const std::string& program_folder) {
  std::vector<BundledSet> found;
  const std::vector<std::string> roots = BundledSetRoots(program_folder);
  for (const BundledSetRow& set : kBundledSets) {
    for (const std::string& root : roots) {
      const fs::path config = fs::path(root) / set.config;
      if (IsFile(config)) {
        found.push_back({set.name, Resolved(config)});
        // Stopping at the first root lists a set present under both only once.
        break;
      }
    }
  }
  return found;
}

std::vector<BundledSet> FindBundledSets() { return FindBundledSetsFrom(ProgramFolder()); }

bool IsBundledSetName(std::string_view name) {
  for (const BundledSetRow& set : kBundledSets) {
    if (name == set.name) return true;
  }
  return false;
}

std::string BundledSetNames() {
  std::string names;
  for (const BundledSetRow& set : kBundledSets) names += (names.empty() ? "" : ", ") + std::string(set.name);
  return names;
}

SetChoice ChooseSet(const std::string& program_folder, const std::string& config, const std::string& set_name,
                    std::string_view sound) {
  if (!config.empty()) return {config, "", ""};
  const std::vector<BundledSet> found = FindBundledSetsFrom(program_folder);
  if (!set_name.empty()) {
    if (const BundledSet* set = Present(found, set_name)) return {set->config, set->name, ""};
    // A set asked for by name never falls back to a default.
    return {"", "", "the bundled set '" + set_name + "' is not installed (" + Looked(program_folder) +
                        "); name a configuration file after the tune instead"};
  }
  // With sound "console" and only demo installed, the first pass misses gm-console, then the
  // general pass misses gm and settles on demo.
  for (std::string_view rules : {sound, std::string_view()}) {
    for (const DefaultSetRow& row : kDefaultSets) {
      if (row.sound != rules) continue;
      if (const BundledSet* set = Present(found, row.set)) return {set->config, set->name, ""};
    }
    // An empty sound made the first pass the general one already, so a second would repeat it.
    if (rules.empty()) break;
  }
  return {"", "", "no bundled instrument set was found (" + Looked(program_folder) +
                      "); name a configuration file after the tune, or make one with chiptape-kit"};
}

}  // namespace chiptape
