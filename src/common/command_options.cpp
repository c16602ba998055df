// The GNU-style reading of a command line over a program's option table, and
// the table's lines in --help.
#include "common/command_options.h"

namespace chiptape {
namespace {

// Where the help of every row starts, as in GNU programs' --help.
constexpr size_t kHelpColumn = 22;

// Names must match in full, with no abbreviations, and the first matching row wins. The result
// points into the caller's table.
const OptionSpec* FindLong(std::span<const OptionSpec> table, std::string_view name) {
  for (const OptionSpec& spec : table) {
    if (name == spec.long_name) return &spec;
  }
  return nullptr;
}

// A short_name of 0 marks a row with only a long name, so it is skipped even if the argument
// contains a zero character.
const OptionSpec* FindShort(std::span<const OptionSpec> table, char name) {
  for (const OptionSpec& spec : table) {
    if (spec.short_name != 0 && spec.short_name == name) return &spec;
  }
  return nullptr;
}

bool TakesValue(const OptionSpec& spec) { return spec.value != OptionValue::kNone; }

}  // namespace

// Options and operands may be mixed, and each list keeps the order given, repeats included. The
// first error ends the parse, leaving whatever was read before it in the result.
ParsedOptions ParseOptions(std::span<const OptionSpec> table, const std::vector<std::string>& args) {
  ParsedOptions parsed;
  bool options_over = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument and a lone "-" are operands; the size test also guarantees that arg[1]
    // exists below.
    if (options_over || arg.size() < 2 || arg[0] != '-') {
      parsed.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_over = true;
      continue;
    }
    if (arg[1] == '-') {
      const size_t equals = arg.find('=');
      // Only the first '=' splits, so "--name=a=b" has the value "a=b".
      const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      const OptionSpec* spec = FindLong(table, name);
      if (spec == nullptr) {
        parsed.error = "unknown option '--" + name + "'";
        return parsed;
      }
      std::string value;
      if (TakesValue(*spec)) {
        // A value after '=' may be empty. Otherwise the next argument is taken whatever it looks
        // like, even "--", and the index moves past it.
        if (equals != std::string::npos) {
          value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
          value = args[++i];
        } else {
          parsed.error = "option '--" + name + "' needs a value";
          return parsed;
        }
      } else if (equals != std::string::npos) {
        parsed.error = "option '--" + name + "' takes no value";
        return parsed;
      }
      parsed.options.push_back({spec->id, value});
      continue;
    }
    // Letters may be bundled: "-ab" is two options if a takes no value, but a with the value "b"
    // if it does.
    for (size_t k = 1; k < arg.size(); ++k) {
      const OptionSpec* spec = FindShort(table, arg[k]);
      if (spec == nullptr) {
        parsed.error = std::string("unknown option '-") + arg[k] + "'";
        return parsed;
      }
      std::string value;
      if (TakesValue(*spec)) {
        if (k + 1 < arg.size()) {
          value = arg.substr(k + 1);
        } else if (i + 1 < args.size()) {
          value = args[++i];
        } else {
          parsed.error = std::string("option '-") + arg[k] + "' needs a value";
          return parsed;
        }
        // The rest of the argument was the value, so this ends the loop over its letters.
        k = arg.size();
      }
      parsed.options.push_back({spec->id, value});
    }
  }
  return parsed;
}

std::string OptionsHelp(std::span<const OptionSpec> table) {
  std::string text;
  for (const OptionSpec& spec : table) {
    // Both forms are eight characters wide, which lines the long names up.
    std::string left = spec.short_name != 0 ? std::string("  -") + spec.short_name + ", --" : "      --";
    left += spec.long_name;
    if (spec.value_name != nullptr) left += std::string(" ") + spec.value_name;
    text += left;
    // At least two spaces must separate the columns: a left part of 20 characters fits, while 21
    // sends the help to the next line.
    if (left.size() + 2 > kHelpColumn) {
      text += "\n" + std::string(kHelpColumn, ' ');
    } else {
      text += std::string(kHelpColumn - left.size(), ' ');
    }
    for (const char* c = spec.help; *c != '\0'; ++c) {
      text += *c;
      if (*c == '\n') text += std::string(kHelpColumn, ' ');
    }
    // A row with words must also have a value_name, which is joined here without a null test.
    // Three words read as "a, b or c".
    if (!spec.words.empty()) {
      text += "\n" + std::string(kHelpColumn, ' ') + "(" + spec.value_name + " is ";
      for (size_t i = 0; i < spec.words.size(); ++i) {
        text += i == 0 ? "" : i + 1 == spec.words.size() ? " or " : ", ";
        text += spec.words[i];
      }
      text += ")";
    }
    text += '\n';
  }
  return text;
}

// The result has no newline at its end.
std::string UsageErrorLine(std::string_view program, std::string_view reason) {
  std::string line(program);
  line += ": ";
  line += reason;
  line += "; try '";
  line += program;
  line += " --help'";
  return line;
}

}  // namespace chiptape
