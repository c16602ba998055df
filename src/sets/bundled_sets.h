// The instrument sets that come with chiptape, found beside the program: in
// the installed layout (PREFIX/bin and PREFIX/share/chiptape) or in the build
// tree. Only the program's own location is used, never the working folder
// or the environment. The one rule the player, the renderer and the kit use
// to find a set by name, or the set a tune plays through when none is named.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace chiptape {

// Each bundled set's configuration, relative to the data folder; the build
// tree holds the same folders at its top.
struct BundledSetRow {
  const char* name;
  const char* config;
};
inline constexpr BundledSetRow kBundledSets[] = {
    {"demo", "demo/instruments.cfg"},
    {"gm", "gm/set.cfg"},
    // gm tuned for the console rules, naming gm's samples.
    {"gm-console", "gm-console/set.cfg"},
};

// The set a tune plays through when neither a configuration nor --set names
// one: the first present of the rows for the sound rules in force (the
// --sound value), then of the rows for every rule (""). A rules' own form of
// a set is one row before the others, as {"console", "gm-console"} (with its
// row in kBundledSets). demo stands in where the build had no soundfont for gm.
struct DefaultSetRow {
  const char* sound;
  const char* set;
};
inline constexpr DefaultSetRow kDefaultSets[] = {
    {"console", "gm-console"},
    {"", "gm"},
    {"", "demo"},
};

struct BundledSet {
  std::string name;    // "demo", "gm", "gm-console"
  std::string config;  // the configuration's path, resolved
};

// The folder holding the running program; "" when it cannot be told.
std::string ProgramFolder();

// Where the sets are looked for from program_folder, in order: its
// ../share/chiptape (as installed), then the folder itself (the build tree).
std::vector<std::string> BundledSetRoots(const std::string& program_folder);

// The bundled sets present, in kBundledSets' order; each from the first root
// that holds it. None for an empty program_folder.
std::vector<BundledSet> FindBundledSetsFrom(const std::string& program_folder);
// FindBundledSetsFrom(ProgramFolder()).
std::vector<BundledSet> FindBundledSets();

// Whether name is a bundled set's (present or not).
bool IsBundledSetName(std::string_view name);
// The bundled sets' names, "demo, gm, gm-console", for messages.
std::string BundledSetNames();

// The configuration a program plays: config when one is given (it wins),
// else the bundled set set_name, else the default for sound.
struct SetChoice {
  std::string config;  // empty when none can be had
  std::string name;    // the bundled set's name; empty for a given config
  std::string error;   // when config is empty: why, and how to name a set
};
SetChoice ChooseSet(const std::string& program_folder, const std::string& config, const std::string& set_name,
                    std::string_view sound);

}  // namespace chiptape
