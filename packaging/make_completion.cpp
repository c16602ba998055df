// Writes the bash completion of chiptape, chiptape-render and chiptape-kit:
// the hand-written logic of the template with, in place of its @TABLES@
// line, each program's options as its options table gives them, so that a
// new row completes with no other change.
//   make_completion TEMPLATE OUTPUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <span>
#include <sstream>
#include <string>

#include "common/command_options.h"
#include "kit/kit_options.h"
#include "player/player_options.h"
#include "render/render_option_table.h"

using namespace chiptape;

namespace {

using chiptape::OptionSpec;
using chiptape::OptionValue;

struct Program {
  const char* name;
  std::span<const OptionSpec> options;
};

constexpr Program kPrograms[] = {
    {"chiptape", kPlayerOptions},
    {"chiptape-render", kRenderOptions},
    {"chiptape-kit", kKitOptions},
};

// How the template's _chiptape_value completes a value of this kind.
std::string ValueKind(const OptionSpec& spec) {
  switch (spec.value) {
    case OptionValue::kNone: return "";
    case OptionValue::kText: return "text";
    case OptionValue::kFile: return "file";
    case OptionValue::kFolder: return "folder";
    case OptionValue::kSetName: return "set";
    case OptionValue::kWords: {
      std::string kind = "words";
      for (const char* word : spec.words) kind += std::string(" ") + word;
      return kind;
    }
  }
  return "";
}

std::string Tables() {
  std::ostringstream out;
  for (const Program& program : kPrograms) {
    std::string spellings;
    for (const OptionSpec& spec : program.options) {
      const std::string kind = ValueKind(spec);
      const std::string long_name = std::string("--") + spec.long_name;
      if (!spellings.empty()) spellings += ' ';
      spellings += long_name + (kind.empty() ? "" : "=");
      if (spec.short_name != 0) spellings += std::string(" -") + spec.short_name;
      if (kind.empty()) continue;
      out << "_chiptape_values['" << program.name << " " << long_name << "']='" << kind << "'\n";
      if (spec.short_name != 0) {
        out << "_chiptape_values['" << program.name << " -" << spec.short_name << "']='" << kind << "'\n";
      }
    }
    out << "_chiptape_options['" << program.name << "']='" << spellings << "'\n";
  }
  std::string entries;
  for (const EntryWord& word : kEntryWords) {
    if (!entries.empty()) entries += ' ';
    entries += word.name;
  }
  out << "_chiptape_entries='" << entries << "'\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_completion TEMPLATE OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "make_completion: cannot read %s\n", argv[1]);
    return 1;
  }
  std::ostringstream script;
  for (std::string line; std::getline(in, line);) script << (line == "@TABLES@" ? Tables() : line + "\n");
  std::ofstream out(argv[2]);
  out << script.str();
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_completion: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
