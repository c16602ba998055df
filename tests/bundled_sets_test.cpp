// The bundled sets' lookup and the choice of the set a tune plays, over a
// program folder laid out in a temporary folder: the installed data folder
// before the build tree, a given configuration before --set, --set before
// the default, the sound rules' own rows (gm-console) before the common ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "sets/bundled_sets.h"

namespace {

namespace fs = std::filesystem;
using chiptape::ChooseSet;
using chiptape::FindBundledSetsFrom;

class BundledSetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) / ("bundled-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
  }
  void TearDown() override { fs::remove_all(root_); }

  // An empty configuration file at root_/relative.
  std::string Put(const std::string& relative) {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "";
    return fs::canonical(path).string();
  }
  std::string Bin() const { return (root_ / "bin").string(); }

  fs::path root_;
};

TEST_F(BundledSetsTest, TheInstalledFolderComesBeforeTheBuildTree) {
  const std::string installed_gm = Put("share/chiptape/gm/set.cfg");
  Put("bin/gm/set.cfg");
  const std::string tree_demo = Put("bin/demo/instruments.cfg");
  const auto found = FindBundledSetsFrom(Bin());
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, "demo");
  EXPECT_EQ(found[0].config, tree_demo);
  EXPECT_EQ(found[1].name, "gm");
  EXPECT_EQ(found[1].config, installed_gm);
  EXPECT_TRUE(FindBundledSetsFrom("").empty());
}

TEST_F(BundledSetsTest, AGivenConfigurationWinsThenTheNameThenTheDefault) {
  const std::string gm = Put("share/chiptape/gm/set.cfg");
  const std::string demo = Put("share/chiptape/demo/instruments.cfg");
  const std::string gm_console = Put("share/chiptape/gm-console/set.cfg");
  const struct {
    const char* config;
    const char* set_name;
    const char* sound;
    std::string want_config;
    const char* want_name;
  } cases[] = {
      {"mine.cfg", "demo", "", "mine.cfg", ""},
      {"", "demo", "", demo, "demo"},
      {"", "", "", gm, "gm"},
      {"", "", "spec", gm, "gm"},
      // The console rules' own form of gm, unless a set is named.
      {"", "", "console", gm_console, "gm-console"},
      {"", "gm", "console", gm, "gm"},
      {"", "gm-console", "spec", gm_console, "gm-console"},
      {"mine.cfg", "", "console", "mine.cfg", ""},
  };
  for (const auto& c : cases) {
    const auto choice = ChooseSet(Bin(), c.config, c.set_name, c.sound);
    EXPECT_EQ(choice.config, c.want_config) << c.config << " " << c.set_name << " " << c.sound;
    EXPECT_EQ(choice.name, c.want_name);
    EXPECT_EQ(choice.error, "");
  }
}

TEST_F(BundledSetsTest, WithoutGmConsoleTheConsoleRulesPlayGmAndWithoutGmTheDemo) {
  const std::string demo = Put("bin/demo/instruments.cfg");
  const std::string gm = Put("bin/gm/set.cfg");
  EXPECT_EQ(ChooseSet(Bin(), "", "", "console").config, gm);
  fs::remove(gm);
  EXPECT_EQ(ChooseSet(Bin(), "", "", "console").config, demo);
  // gm-console alone is no default for the other rules.
  const std::string gm_console = Put("bin/gm-console/set.cfg");
  EXPECT_EQ(ChooseSet(Bin(), "", "", "console").config, gm_console);
  EXPECT_EQ(ChooseSet(Bin(), "", "", "spec").config, demo);
}

TEST_F(BundledSetsTest, WithoutGmTheDemoStandsInAndAMissingNameSaysWhere) {
  const std::string demo = Put("bin/demo/instruments.cfg");
  EXPECT_EQ(ChooseSet(Bin(), "", "", "").name, "demo");
  const auto missing = ChooseSet(Bin(), "", "gm", "");
  EXPECT_EQ(missing.config, "");
  EXPECT_NE(missing.error.find("the bundled set 'gm' is not installed (looked in "), std::string::npos)
      << missing.error;
  EXPECT_NE(missing.error.find("name a configuration file after the tune"), std::string::npos);
  fs::remove(demo);
  const auto none = ChooseSet(Bin(), "", "", "");
  EXPECT_EQ(none.config, "");
  EXPECT_NE(none.error.find("no bundled instrument set was found"), std::string::npos) << none.error;
}

}  // namespace
