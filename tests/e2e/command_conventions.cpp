// The command-line conventions of the three programs, walked over their
// options tables so that a new row cannot skip them: --help and --version
// answer on standard output with status 0; a wrong command line (an option
// without its value, a flag given one, a value refused) is status 2 with one
// line on stderr that starts with the program's name and points to --help;
// and every row is in --help.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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
  const char* path;
  std::span<const OptionSpec> options;
};

const Program kPrograms[] = {
    {"chiptape", CHIPTAPE_PLAYER, kPlayerOptions},
    {"chiptape-render", CHIPTAPE_RENDER, kRenderOptions},
    {"chiptape-kit", CHIPTAPE_KIT, kKitOptions},
};

struct Ran {
  int status = -1;
  std::string out, err;
};

// Runs the program with the words (each quoted for the shell) and no
// display, so that no run can open a window.
Ran RunProgram(const Program& program, const std::vector<std::string>& words) {
  // ctest runs each test in a process of its own, at once.
  const std::string base = ::testing::TempDir() + "/conventions-" + std::to_string(::getpid());
  std::string command = "env -u DISPLAY '" + std::string(program.path) + "'";
  for (const std::string& w : words) command += " '" + w + "'";
  command += " >" + base + ".out 2>" + base + ".err </dev/null";
  Ran ran;
  const int raw = std::system(command.c_str());
  ran.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  for (auto [file, text] : {std::pair{".out", &ran.out}, std::pair{".err", &ran.err}}) {
    if (std::FILE* f = std::fopen((base + file).c_str(), "rb")) {
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text->append(buffer, n);
      std::fclose(f);
    }
    std::remove((base + file).c_str());
  }
  return ran;
}

// Status 2, nothing on stdout, and one line "PROGRAM: ...; try 'PROGRAM --help'".
void ExpectUsageError(const Program& program, const std::vector<std::string>& words) {
  std::string shown;
  for (const std::string& w : words) shown += " " + w;
  const Ran ran = RunProgram(program, words);
  EXPECT_EQ(ran.status, 2) << program.name << shown << ": " << ran.err;
  EXPECT_EQ(ran.out, "") << program.name << shown;
  const std::string prefix = std::string(program.name) + ": ";
  const std::string suffix = std::string("; try '") + program.name + " --help'\n";
  EXPECT_EQ(ran.err.rfind(prefix, 0), 0u) << program.name << shown << ": " << ran.err;
  ASSERT_GE(ran.err.size(), suffix.size()) << program.name << shown;
  EXPECT_EQ(ran.err.substr(ran.err.size() - suffix.size()), suffix) << program.name << shown << ": " << ran.err;
  EXPECT_EQ(ran.err.find('\n'), ran.err.size() - 1) << program.name << shown << ": more than one line";
}

bool IsHelpOrVersion(const OptionSpec& spec) {
  return std::string(spec.long_name) == "help" || std::string(spec.long_name) == "version";
}

TEST(CommandConventions, HelpAndVersionAnswerOnStandardOutput) {
  for (const Program& program : kPrograms) {
    for (const char* word : {"--help", "-h"}) {
      const Ran ran = RunProgram(program, {word});
      EXPECT_EQ(ran.status, 0) << program.name << " " << word;
      EXPECT_EQ(ran.err, "") << program.name << " " << word;
      EXPECT_EQ(ran.out.rfind(std::string("Usage: ") + program.name + " ", 0), 0u) << program.name;
      // Every row of the table is in --help, with its short name.
      for (const OptionSpec& spec : program.options) {
        EXPECT_NE(ran.out.find(std::string("--") + spec.long_name), std::string::npos)
            << program.name << " --help lacks --" << spec.long_name;
        if (spec.short_name != 0) {
          EXPECT_NE(ran.out.find(std::string("-") + spec.short_name + ", --" + spec.long_name), std::string::npos)
              << program.name << " --help lacks -" << spec.short_name;
        }
      }
    }
    const Ran version = RunProgram(program, {"--version"});
    EXPECT_EQ(version.status, 0) << program.name;
    EXPECT_EQ(version.err, "") << program.name;
    EXPECT_EQ(version.out.rfind(std::string(program.name) + " ", 0), 0u) << version.out;
    EXPECT_EQ(version.out.find('\n'), version.out.size() - 1) << version.out;
  }
}

TEST(CommandConventions, EveryOptionRefusedIsOneLineAndStatusTwo) {
  for (const Program& program : kPrograms) {
    ExpectUsageError(program, {"--no-such-option"});
    ExpectUsageError(program, {"-Z"});
    for (const OptionSpec& spec : program.options) {
      const std::string name = std::string("--") + spec.long_name;
      if (spec.value == OptionValue::kNone) {
        if (!IsHelpOrVersion(spec)) ExpectUsageError(program, {name + "=x"});
        continue;
      }
      ExpectUsageError(program, {name});
      if (spec.short_name != 0) ExpectUsageError(program, {std::string("-") + spec.short_name});
      // A value that names nothing: no number, word or set is called "@".
      if (spec.value != OptionValue::kFile && spec.value != OptionValue::kFolder) {
        ExpectUsageError(program, {name + "=@"});
      }
    }
  }
}

TEST(CommandConventions, WrongOperandsAndRunTimeFailuresNameTheProgram) {
  ExpectUsageError(kPrograms[0], {});
  ExpectUsageError(kPrograms[1], {});
  ExpectUsageError(kPrograms[2], {});
  ExpectUsageError(kPrograms[0], {"a.nsf", "b.cfg", "c"});
  ExpectUsageError(kPrograms[1], {"a.nsf", "b.cfg", "c"});
  ExpectUsageError(kPrograms[2], {"-o", ::testing::TempDir() + "/kit-out", "Bass=x.wav"});
  // A tune or a recording that is not there: status 1, one line, the name.
  const std::string missing = ::testing::TempDir() + "/no-such-file";
  const std::array<std::vector<std::string>, 3> failing = {
      std::vector<std::string>{missing + ".nsf", missing + ".cfg"},
      std::vector<std::string>{missing + ".nsf", missing + ".cfg"},
      std::vector<std::string>{"-o", ::testing::TempDir() + "/kit-out", "Square=" + missing + ".wav"},
  };
  for (size_t i = 0; i < failing.size(); ++i) {
    const Ran ran = RunProgram(kPrograms[i], failing[i]);
    EXPECT_EQ(ran.status, 1) << kPrograms[i].name << ": " << ran.err;
    EXPECT_EQ(ran.err.rfind(std::string(kPrograms[i].name) + ": ", 0), 0u) << ran.err;
  }
  std::filesystem::remove_all(::testing::TempDir() + "/kit-out");
}

}  // namespace
