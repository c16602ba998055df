// A program's options as one table that its parser, its --help, the
// manual page's check, the shell completion and the tests of the command-line
// conventions all read, so that an option is written once: a row each.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace chiptape {

// What an option's value is, for the shell completion to offer.
enum class OptionValue : uint8_t {
  kNone,     // a flag: takes no value
  kText,     // a number or words: nothing to offer
  kFile,     // a file name
  kFolder,   // a folder name
  kSetName,  // a bundled instrument set's name
  kWords,    // one of the row's words
};

struct OptionSpec {
  const char* long_name;    // without the dashes: "output"
  char short_name;          // 0: none
  OptionValue value;        // kNone: a flag
  const char* value_name;   // the value in the help: "FILE"; nullptr for a flag
  const char* help;         // the help text; '\n' starts another line of it
  int id;                   // the program's own name for the option
  std::span<const char* const> words = {};  // for kWords: the values it takes
};

struct GivenOption {
  int id;
  std::string value;  // empty for a flag
};

struct ParsedOptions {
  std::vector<GivenOption> options;   // in the order given
  std::vector<std::string> operands;  // the other words, in order
  std::string error;                  // empty when the line was read; else the reason
};

// Reads args (the words after the program's name) by the GNU rules: "--name
// VALUE" and "--name=VALUE", clustered short flags, "-oVALUE" and "-o VALUE",
// "--" ending the options; "-" alone is an operand. Stops at the first word it
// cannot read, with the reason in error.
ParsedOptions ParseOptions(std::span<const OptionSpec> table, const std::vector<std::string>& args);

// The options' lines of --help, one row after another: "  -o, --output FILE"
// and the help from the help column on (on the next line when the left part
// reaches it), each further line of the help indented to the column; a row
// of words ends with "(NAME is a, b or c)".
std::string OptionsHelp(std::span<const OptionSpec> table);

// The one line a wrong command line gets on stderr (without its newline):
// "PROGRAM: REASON; try 'PROGRAM --help'".
std::string UsageErrorLine(std::string_view program, std::string_view reason);

}  // namespace chiptape
