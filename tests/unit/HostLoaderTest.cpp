// Loading a module by path: each step the loader checks has its own error, and a sound module loads,
// runs, unloads and loads again.
#include <gtest/gtest.h>

#include <filesystem>

#include "HostFixturePlugin.h"
#include "aihost/Alerts.h"
#include "aihost/Menus.h"

namespace typecove_test {
namespace {

// Checks that Host::loadModule rejects each faulty module with an error that starts with the
// module's path and names the check that failed. It also checks that a good fixture loads, runs
// its menu item, quits and loads again, and that a relative path is resolved against the working
// directory. fixture builds the path of a built fixture module under HOST_FIXTURE_DIR, and each
// test gets a fresh TempFolder and a Host built from it.
std::string fixture(const std::string& name) { return std::string(HOST_FIXTURE_DIR) + "/" + name + ".so"; }

class HostLoaderTest : public ::testing::Test {
 protected:
  TempFolder home;
  // host is declared after home because members are built in declaration order, so home already
  // exists when hostOptions reads it.
  aihost::Host host{hostOptions(home)};
};

TEST_F(HostLoaderTest, EachFailingStepSaysWhatFailed) {
  // notes.so exists and can be opened, but it holds plain text, so it gets past the open step and
  // fails at the ELF check.
  writeBytes(home.file("notes.so"), "not a module");
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {home.file("missing.so"), home.file("missing.so") + ": cannot be opened"},
      {home.file("notes.so"), home.file("notes.so") + ": not an ELF file"},
      {fixture("HostFixtureNoResources"), fixture("HostFixtureNoResources") + ": has no .tcrsrc section"},
      {fixture("HostFixtureWrongKind"), fixture("HostFixtureWrongKind") + ": plug-in kind is \"SPEX\", not \"SPEA\""},
      {fixture("HostFixtureWrongVersion"), fixture("HostFixtureWrongVersion") + ": interface version 3, not 2"},
      {fixture("HostFixtureHiddenEntry"),
       fixture("HostFixtureHiddenEntry") + ": does not export its entry point \"PluginMain\""},
  };
  // All cases run on one host, so each failure must leave it unloaded or the next case would meet
  // a plug-in that is already loaded.
  for (const auto& module : cases) {
    std::string error;
    EXPECT_FALSE(host.loadModule(module.path, error));
    EXPECT_EQ(error, module.error);
    EXPECT_FALSE(host.loaded());
  }

  std::string error;
  // Only the prefix and the missing symbol's name are checked, because the rest of the text after
  // the prefix is not fixed by this test.
  EXPECT_FALSE(host.loadModule(fixture("HostFixtureUnresolved"), error));
  // rfind starting at position 0 can only match at the very start, so comparing its result to 0 is
  // a starts-with test.
  EXPECT_EQ(error.rfind(fixture("HostFixtureUnresolved") + ": cannot be loaded: ", 0), 0u) << error;
  EXPECT_NE(error.find("hostFixtureFunctionNobodyDefines"), std::string::npos) << error;
  // Rejected modules raise errors but record no host problems.
  EXPECT_TRUE(host.problems().empty());
}

// Cold, then warm: after quit the module is closed, so a second load starts from fresh statics.
TEST_F(HostLoaderTest, ASoundModuleLoadsRunsUnloadsAndLoadsAgain) {
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round == 1 ? "cold" : "warm");
    std::string error;
    ASSERT_TRUE(host.loadModule(fixture("HostFixtureGood"), error)) << error;
    EXPECT_EQ(host.pluginName(), "Host Fixture");
    EXPECT_EQ(host.modulePath(), fixture("HostFixtureGood"));
    // A second load while one is loaded is refused, and the loaded plug-in stays usable for the
    // rest of the round.
    EXPECT_FALSE(host.loadModule(fixture("HostFixtureGood"), error));
    EXPECT_EQ(error, "a plug-in is loaded already");

    host.start();
    ASSERT_TRUE(host.menus().choose("Fixture Item", error)) << error;
    // Expecting a count of 1 in both rounds is what shows the warm load began with fresh statics.
    EXPECT_EQ(host.alerts().texts().back(), "Fixture chose its item; startups since load: 1");
    host.quit();
    EXPECT_FALSE(host.loaded());
    EXPECT_EQ(host.pluginRef(), nullptr);
  }
  aihost::MenuItemView item;
  // This is checked only after both rounds have quit.
  EXPECT_FALSE(host.menus().findItem("Fixture Item", item)) << "the fixture removes its item at shutdown";
  EXPECT_TRUE(host.problems().empty());
}

TEST_F(HostLoaderTest, ARelativePathIsTheFileItNames) {
  const auto previous = std::filesystem::current_path();
  // This changes the working directory for the whole process, so it is put back right after the
  // load. EXPECT_TRUE does not abort the test, so the restore always runs.
  std::filesystem::current_path(HOST_FIXTURE_DIR);
  std::string error;
  EXPECT_TRUE(host.loadModule("HostFixtureGood.so", error)) << error;
  std::filesystem::current_path(previous);
  // modulePath is the absolute fixture path, so the relative name was resolved against the
  // directory that was current during the load.
  EXPECT_EQ(host.modulePath(), fixture("HostFixtureGood"));
}

}  // namespace
}  // namespace typecove_test
