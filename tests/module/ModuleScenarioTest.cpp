// The built module loaded by path, walked through a user's whole road: the panel from the Window menu,
// a password, the archive rebuilt and saved, the document reopened and its archive extracted from the
// Type menu after the password prompt; the host notices no misuse along the way.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../support/TempFolder.h"
#include "aihost/Alerts.h"
#include "aihost/Documents.h"
#include "aihost/Host.h"
#include "aihost/Menus.h"
#include "aihost/Windows.h"

namespace {

namespace fs = std::filesystem;
using typecove_test::readBytes;
using typecove_test::TempFolder;

const char kPanel[] = "Typecove";
const char kPrompt[] = "Enter a password";

void act(bool done, const std::string& error) { ASSERT_TRUE(done) << error; }

TEST(ModuleScenario, ArchiveSaveReopenAndExtractWithThePassword) {
  TempFolder home;
  TempFolder work;
  const std::string document = work.file("Poster.ai");
  fs::copy_file(std::string(TYPECOVE_SOURCE_DIR) + "/examples/Poster.ai", document);

  aihost::HostOptions options;
  options.home = home.path();
  options.machineId = "3b6f0c2e-9d41-4a8e-b7c5-2e1d0f9a8c76";
  aihost::Host host(options);
  std::string error;
  ASSERT_TRUE(host.loadModule(TYPECOVE_MODULE_PATH, error)) << error;
  host.start();
  ASSERT_TRUE(host.started());

  aihost::Windows& windows = host.windows();
  host.menus().update();
  act(host.menus().choose("Typecove", error), error);
  host.documents().openDocument(document);
  act(windows.type(kPanel, "#8", "harbour lights", error), error);
  act(windows.clickWindow(kPanel, error), error);
  act(windows.click(kPanel, "Update font archive", error), error);
  host.documents().saveDocument();
  host.documents().closeDocument();

  host.documents().openDocument(document);
  const std::optional<aihost::EntryValue> record = host.documents().dictionaryEntry("m31c_Typecove");
  ASSERT_TRUE(record && record->array.size() == 5);
  EXPECT_TRUE(record->array[0].boolean);
  EXPECT_EQ(record->array[4].bytes, options.machineId);

  windows.queueForDialog(kPrompt, [&windows]() {
    std::string inside;
    act(windows.type(kPrompt, "#1", "harbour lights", inside), inside);
    act(windows.click(kPrompt, "OK", inside), inside);
  });
  host.menus().update();
  act(host.menus().choose("Extract Typecove Archive...", error), error);

  EXPECT_EQ(readBytes(work.file("Poster_fonts.zip")), record->array[2].bytes);
  // Each rebuild, the password's and Update's, names the poster's font this computer does not have.
  const std::string notCopied =
      "These Fonts are not Activated and Could Not Be Copied by Typecove:\n\nNorvale Grotesk\n";
  EXPECT_EQ(host.alerts().texts(),
            (std::vector<std::string>{notCopied, notCopied,
                                      "Typecove has saved the fonts for this document in the document's folder in "
                                      "a file named: Poster_fonts.zip"}));
  host.quit();
  EXPECT_FALSE(host.started());
  EXPECT_EQ(host.problems(), std::vector<std::string>());
}

}  // namespace
