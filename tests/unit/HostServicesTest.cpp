// What the host tells and keeps for the plug-in: application preferences across restarts, the data
// folder, runtime facts, the computer identifier, alerts and questions, the browser.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AIATEPaint.h"
#include "AIMdMemory.h"
#include "AIPreference.h"
#include "AIRuntime.h"
#include "AIURL.h"
#include "ChildProcess.h"
#include "HostFixturePlugin.h"
#include "TCSystem.h"
#include "aihost/Alerts.h"
#include "aihost/AppPreferences.h"
#include "aihost/Runtime.h"
#include "aihost/SuiteRegistry.h"
#include "aihost/Transcript.h"

namespace typecove_test {
namespace {

// Suites as a plug-in acquires them, given back at the end.
class AcquiredSuites {
 public:
  // Keeps the host's basic suite, and get records each suite it acquires so the destructor can
  // release it. A failed acquire gives nullptr and is not recorded. Acquiring the same suite twice
  // records it twice, and it is then released twice.
  explicit AcquiredSuites(aihost::Host& host) : basic_(host.suites().basicSuite()) {}
  ~AcquiredSuites() {
    // Releases in the order acquired. Tests keep each AcquiredSuites in a scope that ends before
    // the host is reset, so every release reaches a live host.
    for (const auto& suite : held_) basic_->ReleaseSuite(suite.first.c_str(), suite.second);
  }
  template <class Suite>
  const Suite* get(const char* name, int32_t version) {
    const void* table = nullptr;
    if (basic_->AcquireSuite(name, version, &table) != kSPNoError) return nullptr;
    held_.emplace_back(name, version);
    return static_cast<const Suite*>(table);
  }

 private:
  const SPBasicSuite* basic_;
  std::vector<std::pair<std::string, int32_t>> held_;
};

class HostServicesTest : public ::testing::Test {
 protected:
  TempFolder home;
  // The optional lets a test destroy the host and build a new one over the same home folder, which
  // plays a restart. Some tests reset it first to prepare the file that the next host will read.
  std::optional<aihost::Host> host{std::in_place, hostOptions(home)};
};

TEST_F(HostServicesTest, ApplicationPreferencesSurviveARestartOfTheHost) {
  {
    AcquiredSuites suites(*host);
    auto* preferences = suites.get<AIPreferenceSuite>(kAIPreferenceSuite, kAIPreferenceSuiteVersion);
    int32_t value = 7;
    EXPECT_EQ(preferences->GetIntegerPreference("NvTypecove-30", "launchedThisVersion", &value), kAINotFoundError);
    EXPECT_EQ(value, 7) << "a missing preference leaves the value alone";
    EXPECT_EQ(preferences->PutIntegerPreference("NvTypecove-30", "launchedThisVersion", 1), kSPNoError);
  }
  // Only what the first host saved to disk can reach the second, since nothing else survives reset
  // and emplace.
  host.reset();
  host.emplace(hostOptions(home));
  AcquiredSuites suites(*host);
  auto* preferences = suites.get<AIPreferenceSuite>(kAIPreferenceSuite, kAIPreferenceSuiteVersion);
  int32_t value = 0;
  EXPECT_EQ(preferences->GetIntegerPreference("NvTypecove-30", "launchedThisVersion", &value), kSPNoError);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(preferences->GetIntegerPreference("NvTypecove-29", "launchedThisVersion", &value), kAINotFoundError)
      << "prefix and suffix together name a preference";
}

TEST_F(HostServicesTest, AnUnreadablePreferencesFileIsAProblemAndAnEmptyStore) {
  // The path is taken from a live host, which is then reset so the file can be written before the
  // next host starts and reads it.
  const std::string path = host->appPreferences().filePath();
  host.reset();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  writeBytes(path, "{ \"NvTypecove-30\": { \"launchedThisVersion\": \"two\" } }");
  host.emplace(hostOptions(home));
  int32_t value = 0;
  // A string where an integer is due makes the whole file unreadable: get finds nothing and one
  // problem is recorded. rfind from position 0 returning 0 checks that the problem begins with the
  // path.
  EXPECT_FALSE(host->appPreferences().get("NvTypecove-30", "launchedThisVersion", value));
  ASSERT_EQ(host->problems().size(), 1u);
  EXPECT_EQ(host->problems()[0].rfind("application preferences " + path + " unreadable", 0), 0u);
}

// In a child, so that a read waiting for a writer fails the test instead of hanging it.
TEST_F(HostServicesTest, APreferencesFileThatIsAFifoIsAProblemAtOnce) {
  const std::string path = host->appPreferences().filePath();
  host.reset();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // Opening a FIFO for reading waits for a writer, so the host has to refuse it as not a regular
  // file without reading. The host is built in the child, which answers 0 only when that is the
  // single problem.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const std::optional<int> outcome = runInChild([&] {
    host.emplace(hostOptions(home));
    const auto& problems = host->problems();
    const std::vector<std::string> expected = {"application preferences " + path +
                                               " cannot be read: not a regular file"};
    return problems == expected ? 0 : 1;
  });
  EXPECT_EQ(outcome, std::optional<int>(0));
}

// What stands where the application preferences are, and what the host says of it when it reads the
// file at start and when it writes it for a new value. Nothing there, or a link to nothing, is a first
// start and says nothing.
TEST_F(HostServicesTest, ApplicationPreferencesThatCannotBeReadOrWrittenAreProblemsSayingWhy) {
  namespace fs = std::filesystem;
  // Each case builds what stands at the path, starts a host and stores one value. It then compares
  // all problems with those listed, each prefixed with the path.
  const std::string path = host->appPreferences().filePath();
  host.reset();
  const std::string tooLarge = "cannot be read: too large (1099511627776 bytes; the host reads files of at most "
                               "4294967296 bytes)";
  const struct {
    const char* what;
    std::function<void()> make;
    std::vector<std::string> problems;  // after the start, then after the write
  } cases[] = {
      {"nothing", [] {}, {}},
      {"a link to nothing", [&] { fs::create_symlink(home.file("missing"), path); }, {}},
      {"a folder", [&] { fs::create_directory(path); },
       {"cannot be read: not a regular file", "cannot be written: Is a directory"}},
      {"a sparse file of 1 TB",
       [&] {
         writeBytes(path, "");
         // 1 << 40 is 1099511627776 bytes, above the 4294967296-byte (2^32) limit in the expected
         // text. truncate makes the file that size without writing data. An ASSERT inside the
         // lambda returns from the lambda only.
         ASSERT_EQ(::truncate(path.c_str(), off_t(1) << 40), 0);
       },
       {tooLarge}},
  };
  // The folder is removed and made anew before each case, so nothing left by the case before is
  // read. The host is reset at the end of each case, so the next case starts over the new file.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    fs::remove_all(fs::path(path).parent_path());
    fs::create_directories(fs::path(path).parent_path());
    test.make();
    host.emplace(hostOptions(home));
    host->appPreferences().put("NvTypecove-30", "launchedThisVersion", 1);
    std::vector<std::string> expected;
    for (const std::string& problem : test.problems) {
      expected.push_back("application preferences " + path + " " + problem);
    }
    // A folder gives a read and a write problem, and the 1 TB file gives only the read problem.
    // Nothing and a link to nothing give none.
    EXPECT_EQ(host->problems(), expected);
    host.reset();
  }
}

// As nobody, a file only its owner may read in a folder only its owner may write.
TEST_F(HostServicesTest, ApplicationPreferencesTheSystemRefusesAreProblemsSayingWhy) {
  // Becoming nobody needs a root process to drop from; without root the test is skipped.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files that refuse nobody";
  const std::string path = host->appPreferences().filePath();
  host.reset();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  writeBytes(path, "{ \"NvTypecove-30\": { \"launchedThisVersion\": 1 } }\n");
  // 0600 lets only the owner, root, read or write the file. 0755 on home lets nobody reach it, so
  // both reading and writing are refused.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(home.path().c_str(), 0755), 0);
  const std::vector<std::string> expected = {"application preferences " + path + " cannot be read: Permission denied",
                                             "application preferences " + path +
                                                 " cannot be written: Permission denied"};
  const std::optional<int> status = runAsNobody([&] {
    host.emplace(hostOptions(home));
    host->appPreferences().put("NvTypecove-30", "launchedThisVersion", 2);
    return host->problems() == expected ? 0 : 1;
  });
  ASSERT_TRUE(status.has_value());
  // kChildCannotDrop means the child could not switch to nobody, so the outcome says nothing and
  // the test is skipped.
  if (*status == kChildCannotDrop) GTEST_SKIP() << "cannot become nobody here";
  EXPECT_EQ(*status, 0);
  // The refused write leaves the file exactly as it was.
  EXPECT_EQ(readBytes(path), "{ \"NvTypecove-30\": { \"launchedThisVersion\": 1 } }\n");
}

// Nesting beyond 100 levels, at any depth, is a problem found while the text is read; in a child on a
// small stack, so that a reader that recursed on each level fails the test.
TEST_F(HostServicesTest, ApplicationPreferencesNestedTooDeepAreAProblemWhateverTheDepth) {
  const std::string path = host->appPreferences().filePath();
  host.reset();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // At 100 levels the file is still read: the outer key a is the prefix, and the next key a names
  // a value that is an object, hence the integer problem. From 101 levels up to a million, the
  // depth itself is the problem.
  for (size_t levels : {100, 101, 1000, 100000, 1000000}) {
    SCOPED_TRACE(levels);
    std::string text;
    for (size_t level = 0; level < levels; ++level) text += "{\"a\":";
    // The text is levels copies of {"a": then 1 then as many closing braces; 2 levels give
    // {"a":{"a":1}}.
    writeBytes(path, text + "1" + std::string(levels, '}'));
    const std::string reason = levels > 100 ? "nested deeper than 100 levels" : "a a is not a 32-bit integer";
    // On a small stack, a reader that recursed once per level would overflow long before a million
    // levels, and the child would not answer 0.
    const std::optional<int> outcome = runOnSmallStack([&] {
      host.emplace(hostOptions(home));
      const std::vector<std::string> expected = {"application preferences " + path + " unreadable: " + reason};
      return host->problems() == expected ? 0 : 1;
    });
    EXPECT_EQ(outcome, std::optional<int>(0));
  }
}

class ScopedEnvironment {
 public:
  // Any old value is saved first, and a null value unsets the variable. The destructor restores
  // the old value, or unsets the variable if it had none. name_ keeps only the pointer, so the
  // name must outlive this object, as string literals do.
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnvironment() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(HostDataFolderTest, HomeOptionElseXdgDataHomeElseLocalShare) {
  TempFolder temp;
  const std::string xdg = temp.file("xdg");
  // HOME points into the temporary folder, so the .local/share fallback is made there and not in
  // the real home.
  ScopedEnvironment homeVariable("HOME", temp.path().c_str());
  const struct {
    std::string homeOption;
    const char* xdgDataHome;
    std::string expected;
  } cases[] = {
      {temp.file("home/") , xdg.c_str(), temp.file("home")},
      {"", xdg.c_str(), xdg},
      {"", "relative/share", temp.file(".local/share")},
      {"", nullptr, temp.file(".local/share")},
  };
  // The home option wins, with its trailing slash dropped. Otherwise XDG_DATA_HOME is used when it
  // is absolute, and a relative or unset value falls back to $HOME/.local/share. Each chosen
  // folder is also created.
  for (const auto& setting : cases) {
    ScopedEnvironment xdgVariable("XDG_DATA_HOME", setting.xdgDataHome);
    // Built without hostOptions, so only the option and the environment decide the folder.
    aihost::HostOptions options;
    options.home = setting.homeOption;
    aihost::Host host(options);
    EXPECT_EQ(host.dataFolder(), setting.expected);
    EXPECT_TRUE(std::filesystem::is_directory(setting.expected));
  }
}

TEST_F(HostServicesTest, SystemSuiteTellsFoldersIdentityAndInputState) {
  AcquiredSuites suites(*host);
  auto* system = suites.get<TCSystemSuite>(kTCSystemSuite, kTCSystemSuiteVersion);
  const char* text = nullptr;
  system->DataFolder(&text);
  // DataFolder is the home option itself. The user-writable folder lies at aihost/User Folder/
  // under it, ends with a slash and is created.
  EXPECT_EQ(std::string(text), home.path());
  system->FolderPath(kTCFolderUserWritable, &text);
  EXPECT_EQ(std::string(text), home.path() + "/aihost/User Folder/");
  EXPECT_TRUE(std::filesystem::is_directory(text));
  // Kind 1 is not one the host has, and it gives an empty string.
  system->FolderPath(1, &text);
  EXPECT_STREQ(text, "") << "a kind the host does not have";

  system->MachineIdentifier(&text);
  // 36 characters, the dashed form checked in the identifier test below.
  EXPECT_EQ(std::string(text).size(), 36u);

  int32_t bits = -1;
  system->ModifierKeys(&bits);
  // No modifier keys are down until the runtime is told otherwise, and setModifiers shows in the
  // next call.
  EXPECT_EQ(bits, 0);
  host->runtime().setModifiers(kTCModifierShift | kTCModifierAlt);
  system->ModifierKeys(&bits);
  EXPECT_EQ(bits, kTCModifierShift | kTCModifierAlt);
  system->Bitness(&bits);
  EXPECT_EQ(bits, 64);

  double now = 0;
  system->CurrentTime(&now);
  // The host under test reports a fixed time, so the value can be compared exactly.
  EXPECT_EQ(now, 1700000000);

  const char* ca = nullptr;
  // Both strings set on the runtime come back unchanged through the suite.
  host->runtime().setNetworkSettings("updates.example:443:127.0.0.1", "/tmp/test-ca.pem");
  system->NetworkSettings(&text, &ca);
  EXPECT_STREQ(text, "updates.example:443:127.0.0.1");
  EXPECT_STREQ(ca, "/tmp/test-ca.pem");
  // A null output is refused with kSPBadParameterError, and the empty problems list shows that the
  // refusal is not recorded as a problem.
  EXPECT_EQ(system->CurrentTime(nullptr), kSPBadParameterError);
  EXPECT_TRUE(host->problems().empty());
}

// The identifier goes into documents that travel, so it must not be the machine id itself.
TEST(HostMachineIdTest, TheIdentifierIsAStableKeyedHashOfTheMachineId) {
  const std::string machineId = "3d1219c7c4c5404aaa1f6d2a48adfda4";
  // The trailing newline, as a machine-id file would end, does not change the result: the id
  // without it gives the same identifier.
  const std::string id = aihost::Runtime::identifierFromMachineId(machineId + "\n");
  ASSERT_EQ(id.size(), 36u);
  // Dashes at 8, 13, 18 and 23 give the 8-4-4-4-12 layout of 32 hex digits.
  for (size_t dash : {8u, 13u, 18u, 23u}) EXPECT_EQ(id[dash], '-') << id;
  EXPECT_EQ(id, aihost::Runtime::identifierFromMachineId(machineId)) << "stable";
  std::string digits = id;
  digits.erase(std::remove(digits.begin(), digits.end(), '-'), digits.end());
  // With the dashes removed, the digits differ from the machine id. Changing its last digit from 4
  // to 5 changes the identifier.
  EXPECT_NE(digits, machineId);
  EXPECT_NE(id, aihost::Runtime::identifierFromMachineId("3d1219c7c4c5404aaa1f6d2a48adfda5"));

  // An empty id, a short one, one with a non-hex letter and a long one each give an empty
  // identifier.
  for (const char* bad : {"", "3d1219c7", "3d1219c7c4c5404aaa1f6d2a48adfdaz", "3d1219c7c4c5404aaa1f6d2a48adfda4ff"})
    EXPECT_EQ(aihost::Runtime::identifierFromMachineId(bad), "") << bad;
}

TEST(HostMachineIdTest, TheOptionOverridesTheComputersIdentifier) {
  TempFolder home;
  aihost::HostOptions options = hostOptions(home);
  // The option's value is taken as it stands, in place of one derived from the computer.
  options.machineId = "01234567-89ab-cdef-0123-456789abcdef";
  aihost::Host host(options);
  EXPECT_EQ(host.runtime().machineId(), options.machineId);
}

TEST_F(HostServicesTest, RuntimeSuiteTellsVersionAndRegistration) {
  // These are set before the suite is acquired, and the suite reports the runtime's values; the
  // major version is 30 unless set.
  host->runtime().setUserName("Ada Lovelace");
  host->runtime().setOrganization("Analytical Engines");
  AcquiredSuites suites(*host);
  auto* runtime = suites.get<AIRuntimeSuite>(kAIRuntimeSuite, kAIRuntimeSuiteVersion);
  int32_t major = 0;
  const char *user = nullptr, *organization = nullptr;
  runtime->GetAppMajorVersion(&major);
  runtime->GetUserName(&user);
  runtime->GetUserOrganization(&organization);
  EXPECT_EQ(major, 30);
  EXPECT_STREQ(user, "Ada Lovelace");
  EXPECT_STREQ(organization, "Analytical Engines");
}

TEST_F(HostServicesTest, AlertsAndTheBrowserShowInTheTranscript) {
  AcquiredSuites suites(*host);
  auto* system = suites.get<TCSystemSuite>(kTCSystemSuite, kTCSystemSuiteVersion);
  auto* url = suites.get<AIURLSuite>(kAIURLSuite, kAIURLSuiteVersion);
  // The transcript shows the alert's newline escaped, while texts() keeps it raw. OpenURL reports
  // success and logs a browser line, and the URL is kept in openedUrls.
  system->OneButtonAlert("Two lines:\nsecond");
  AIBoolean opened = 0;
  url->OpenURL("https://example.com/downloads", &opened);
  EXPECT_TRUE(opened);
  EXPECT_EQ(host->transcript().lines(),
            (std::vector<std::string>{"alert: Two lines:\\nsecond", "browser: https://example.com/downloads"}));
  EXPECT_EQ(host->alerts().texts(), std::vector<std::string>{"Two lines:\nsecond"});
  EXPECT_EQ(host->runtime().openedUrls(), std::vector<std::string>{"https://example.com/downloads"});
}

TEST_F(HostServicesTest, QuestionsTakeQueuedAnswersElseNo) {
  // The one queued yes is taken by the first question. The second finds nothing queued, answers no
  // and records a problem, and the transcript logs both answers.
  host->alerts().queueAnswer(true);
  EXPECT_TRUE(host->alerts().ask("Delete?"));
  EXPECT_TRUE(host->problems().empty());
  EXPECT_FALSE(host->alerts().ask("Really?"));
  EXPECT_EQ(host->problems(), std::vector<std::string>{"question with no answer queued: Really?"});
  EXPECT_EQ(host->transcript().lines(), (std::vector<std::string>{"question: Delete? -> yes", "question: Really? -> no"}));
}

TEST_F(HostServicesTest, MemoryHandlesAreTrackedAndADoubleDisposalIsAProblem) {
  AcquiredSuites suites(*host);
  auto* memory = suites.get<AIMdMemorySuite>(kAIMdMemorySuite, kAIMdMemorySuiteVersion);
  void* handle = nullptr;
  // A 16-byte handle is disposed once. Disposing it again returns kSPBadParameterError and records
  // exactly one problem.
  ASSERT_EQ(memory->NewHandle(16, &handle), kSPNoError);
  EXPECT_EQ(memory->DisposeHandle(handle), kSPNoError);
  EXPECT_EQ(memory->DisposeHandle(handle), kSPBadParameterError);
  EXPECT_EQ(host->problems().size(), 1u);
  // The ATE paint suite can also be acquired.
  EXPECT_NE(suites.get<AIATEPaintSuite>(kAIATEPaintSuite, kAIATEPaintSuiteVersion), nullptr);
}

}  // namespace
}  // namespace typecove_test
