// The plug-in's preferences in the host: the file they keep, the first-launch welcome and the notice
// dialog of the start-up phase, the folders' failures, and the maker's Preferences menu group.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "AIMenu.h"
#include "AIMessages.h"
#include "ChildProcess.h"
#include "Globals.h"
#include "Notices.h"
#include "PluginHostTest.h"
#include "Preferences.h"
#include "SPMessages.h"
#include "aihost/Alerts.h"
#include "aihost/Clock.h"
#include "aihost/Menus.h"
#include "aihost/Notifiers.h"
#include "aihost/Transcript.h"
#include "aihost/Windows.h"

namespace {

using typecove_test::readBytes;
using typecove_test::StoppedSave;
using typecove_test::TempFolder;
using typecove_test::writeBytes;

// The host clock's start time for these tests, at which the plug-in's current date equals kToday.
// Both the stored default date and the checks-due cases rely on this.
const double kNoonOf12December2026 = 1797076800;
const char kToday[] = "2026-12-12";
// The exact name the plug-in looks for or creates under the Preferences menu group, and the single
// item it places there.
const char kMakerGroup[] = "Norvale Plugins";
const char kPrefsItem[] = "Typecove...";
// The first-run message. It is queued at start and joined with later notices by a blank line.
const char kWelcome[] =
    "Welcome to Typecove! \n\nPlease note that the plugin's About Box has buttons for online documentation and "
    "support.";
// The alerts for folder failures. Each folder case lists which of these appear, in order.
const char kCreatingAlert[] =
    "Typecove: There was an error creating the preferences directory. Please report this as a bug.";
const char kVerifyingAlert[] =
    "Typecove: There was an error verifying the preferences location. Please report this as a bug.";

// What the file holds, as the store writes it (strings already escaped).
struct StoredPrefs {
  // The file's save counter. A start adds 2 and a quit adds 8, so a first start leaves 2, its quit
  // 10, and the next start 12.
  int saveCount = 2;
  bool automaticMode = false;
  bool autoCheck = true;
  bool freeMode = false;
  std::string password;
  bool requirePassword = false;
  std::string nextCheck = kToday;
  int checkInterval = 30;
};

// The JSON spelling of a boolean, as the store writes it.
std::string flag(bool value) { return value ? "true" : "false"; }

// The exact bytes the store writes: CRLF line ends, tab indents and keys in byte order. password
// is inserted raw, so the caller must pass it already escaped.
std::string fileText(const StoredPrefs& p) {
  return "{\r\n"
         "\t\"Prefs\":\r\n"
         "\t{\r\n"
         "\t\t\"SaveCount\":" + std::to_string(p.saveCount) + ",\r\n"
         "\t\t\"TypecoveOn\":" + flag(p.automaticMode) + ",\r\n"
         "\t\t\"__vn\":0,\r\n"
         "\t\t\"__vs\":\"\",\r\n"
         "\t\t\"autoVCheck\":" + flag(p.autoCheck) + ",\r\n"
         "\t\t\"freeMode\":" + flag(p.freeMode) + ",\r\n"
         "\t\t\"pWord\":\"" + p.password + "\",\r\n"
         "\t\t\"usePasswd\":" + flag(p.requirePassword) + ",\r\n"
         "\t\t\"vCheckDue\":\"" + p.nextCheck + "\",\r\n"
         "\t\t\"vCheckFreq\":" + std::to_string(p.checkInterval) + "\r\n"
         "\t}\r\n"
         "}";
}

// makeHost here hides the base version so that every host starts at the same clock time and the
// date checks stay fixed.
class Preferences : public typecove_test::PluginHostTest {
 protected:
  aihost::Host& makeHost() {
    aihost::HostOptions options;
    options.startTime = kNoonOf12December2026;
    return PluginHostTest::makeHost(options);
  }

  // The store's layout under the test's home: the maker folder, the product folder inside it, and
  // the Preferences file inside that.
  std::string makerFolder() const { return home_.file("Norvale"); }
  std::string productFolder() const { return makerFolder() + "/Typecove 23"; }
  std::string prefsFile() const { return productFolder() + "/Preferences"; }

  void writePrefsFile(const std::string& text) {
    std::filesystem::create_directories(productFolder());
    writeBytes(prefsFile(), text);
  }

  // Lists every name in the product folder, so tests can prove that no temporary or set-aside copy
  // is left behind.
  std::vector<std::string> productFolderNames() const { return typecove_test::namesIn(productFolder()); }

  // The notice dialog: the floating dialog titled "Typecove".
  aihost::WindowView noticeDialog() {
    for (const aihost::WindowView& window : host_->windows().list()) {
      if (window.kind == aihost::WindowKind::FloatingDialog && window.title == "Typecove") return window;
    }
    // Returns an empty view after recording a failure, so the caller goes on and sees shown as
    // false.
    ADD_FAILURE() << "no notice dialog";
    return aihost::WindowView();
  }

  // Only the startup message: the host has not reported its start yet.
  void sendStartupOnly() {
    SPInterfaceMessage startup{};
    host_->send(kSPInterfaceCaller, kSPStartupSelector, &startup.d);
  }

  // The host-start report. In these tests, whether it arrived before the flush decides between the
  // notice dialog and a single alert.
  void sendApplicationStarted() { host_->notifiers().notify(kAIApplicationStartedNotifier); }

  // Quit by hand, for a plug-in started by hand.
  void sendQuit() {
    // Notifier first, then the shutdown selector. This is the order the plug-in sees in a normal
    // quit.
    host_->notifiers().notify(kAIApplicationShutdownNotifier);
    SPInterfaceMessage shutdown{};
    host_->send(kSPInterfaceCaller, kSPShutdownSelector, &shutdown.d);
  }
};

// A first start writes every setting at its default with owner-only permissions. It marks a first
// run, and a check is due because the stored date is today. The welcome is queued rather than
// alerted.
TEST_F(Preferences, FirstStartWritesEverySettingAtItsDefaultAndQuitSavesEightTimesMore) {
  aihost::Host& host = makeHost();
  host.start();

  StoredPrefs stored;
  EXPECT_EQ(readBytes(prefsFile()), fileText(stored));
  struct stat info;
  ASSERT_EQ(::stat(prefsFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);  // it holds the password in clear
  ASSERT_NE(gPrefs, nullptr);
  EXPECT_TRUE(gPrefs->firstRun);
  EXPECT_TRUE(gPrefs->checkDue);
  EXPECT_TRUE(gPrefs->autoCheck);
  EXPECT_EQ(gPrefs->checkIntervalDays, 30);
  EXPECT_EQ(gPrefs->nextCheckDate, kToday);
  // The welcome waits in the queue for the start-up flush instead of being alerted.
  EXPECT_EQ(gGlobals.queuedMessages, std::vector<std::string>{kWelcome});
  EXPECT_TRUE(host.alerts().shown().empty());

  host.quit();

  stored.saveCount = 10;
  EXPECT_EQ(readBytes(prefsFile()), fileText(stored));
  EXPECT_EQ(productFolderNames(), std::vector<std::string>{"Preferences"});  // a missing file is no unreadable one
}

// Settings changed in memory are saved at quit and come back at the next start with no welcome.
// The password's quote and backslash are written escaped in the file and come back unescaped.
TEST_F(Preferences, SecondStartGivesBackTheSavedSettingsWithoutAWelcome) {
  aihost::Host& host = makeHost();
  host.start();
  gGlobals.automaticMode = true;
  gGlobals.requirePassword = true;
  gGlobals.freeMode = true;
  gGlobals.password = "se\"cr\\et-7Q";
  gPrefs->autoCheck = false;
  gPrefs->checkIntervalDays = 7;
  gPrefs->nextCheckDate = "2027-01-05";
  host.quit();

  host.start();

  EXPECT_TRUE(gGlobals.queuedMessages.empty());
  EXPECT_FALSE(gPrefs->firstRun);
  EXPECT_TRUE(gGlobals.automaticMode);
  EXPECT_TRUE(gGlobals.requirePassword);
  EXPECT_TRUE(gGlobals.freeMode);
  EXPECT_EQ(gGlobals.password, "se\"cr\\et-7Q");
  EXPECT_FALSE(gPrefs->autoCheck);
  EXPECT_EQ(gPrefs->checkIntervalDays, 7);
  EXPECT_EQ(gPrefs->nextCheckDate, "2027-01-05");
  EXPECT_FALSE(gPrefs->checkDue);
  StoredPrefs stored;
  stored.saveCount = 12;
  stored.automaticMode = stored.requirePassword = stored.freeMode = true;
  // The same password as it appears in the file, with its quote and backslash escaped, because
  // fileText inserts it raw.
  stored.password = "se\\\"cr\\\\et-7Q";
  stored.autoCheck = false;
  stored.checkInterval = 7;
  stored.nextCheck = "2027-01-05";
  EXPECT_EQ(readBytes(prefsFile()), fileText(stored));

  // With nothing queued the flush shows nothing, yet the start-up phase ends.
  host.clock().advance(30.0);
  // After 30 seconds the flush runs even with nothing queued, so startupDone becomes true without
  // any dialog or alert.
  EXPECT_FALSE(noticeDialog().shown);
  EXPECT_TRUE(host.alerts().shown().empty());
  EXPECT_TRUE(gGlobals.startupDone);

  // No host transcript line may contain any part of the password.
  for (const std::string& line : host.transcript().lines()) EXPECT_EQ(line.find("7Q"), std::string::npos) << line;
}

// The dialog is built at start holding only the queued welcome, and a later post is appended at
// the flush. At 29.9 seconds nothing is shown, and at 30.0 the dialog appears, the queue empties
// and start-up ends.
TEST_F(Preferences, WelcomeAndLaterNoticesAppearInTheNoticeDialogThirtySecondsAfterStart) {
  aihost::Host& host = makeHost();
  host.start();
  nv::postMessage("Posted after the dialog was built.");

  aihost::WindowView dialog = noticeDialog();
  EXPECT_FALSE(dialog.shown);
  EXPECT_EQ(dialog.frame.width, 330);
  EXPECT_EQ(dialog.frame.height, 211);
  ASSERT_EQ(dialog.widgets.size(), 2u);
  const aihost::WidgetView& text = dialog.widgets[0];
  EXPECT_EQ(text.kind, aihost::WidgetKind::TextView);
  // The text is taken from the queue when the dialog is built, so the later post is missing here.
  EXPECT_EQ(text.text, kWelcome);  // what was queued when it was built
  EXPECT_TRUE(text.editable);
  EXPECT_EQ((std::vector<double>{text.frame.x, text.frame.y, text.frame.width, text.frame.height}),
            (std::vector<double>{20, 20, 290, 120}));
  const aihost::WidgetView& ok = dialog.widgets[1];
  EXPECT_EQ(ok.kind, aihost::WidgetKind::TextButton);
  EXPECT_EQ(ok.text, "OK");
  EXPECT_EQ(ok.style, 20);
  EXPECT_EQ((std::vector<double>{ok.frame.x, ok.frame.y, ok.frame.width, ok.frame.height}),
            (std::vector<double>{230, 170, 80, 21}));

  host.clock().advance(29.9);
  EXPECT_FALSE(noticeDialog().shown);
  EXPECT_FALSE(gGlobals.startupDone);

  host.clock().advance(0.1);
  dialog = noticeDialog();
  EXPECT_TRUE(dialog.shown);
  EXPECT_EQ(dialog.widgets[0].text, std::string(kWelcome) + "\n\nPosted after the dialog was built.");
  EXPECT_TRUE(gGlobals.queuedMessages.empty());
  EXPECT_TRUE(gGlobals.startupDone);
  EXPECT_TRUE(host.alerts().shown().empty());

  std::string error;
  EXPECT_TRUE(host.windows().click("Typecove", "OK", error)) << error;
  EXPECT_FALSE(noticeDialog().shown);

  // Once start-up is done, each message becomes its own alert and the dialog stays hidden.
  nv::postMessage("first");
  nv::postMessage("second");
  EXPECT_EQ(host.alerts().texts(), (std::vector<std::string>{"first", "second"}));
  EXPECT_FALSE(noticeDialog().shown);
}

// When the flush comes before the host reports its start, the queued notices are joined by blank
// lines into one alert. A dialog built afterwards is empty and hidden.
TEST_F(Preferences, FlushBeforeTheHostReportsItsStartShowsTheNoticesInOneAlert) {
  makeHost();
  sendStartupOnly();
  nv::postMessage("Another notice.");

  host_->clock().advance(30.0);

  EXPECT_EQ(host_->alerts().texts(), std::vector<std::string>{std::string(kWelcome) + "\n\nAnother notice."});
  EXPECT_TRUE(gGlobals.queuedMessages.empty());
  EXPECT_TRUE(gGlobals.startupDone);

  sendApplicationStarted();
  const aihost::WindowView dialog = noticeDialog();
  EXPECT_FALSE(dialog.shown);
  ASSERT_FALSE(dialog.widgets.empty());
  EXPECT_EQ(dialog.widgets[0].text, "");
  // Quit by hand, since this plug-in was not started with host.start.
  sendQuit();
}

// Something in the way of the folders; the settings then live in memory only.
struct FolderCase {
  // Used as the parameterised test's name through the naming lambda.
  const char* name;
  // Blocks the way under the test's home; a dangling link points at elsewhere.
  void (*block)(const std::string& makerFolder, const std::string& elsewhere);
  // The alert texts expected at start, in order.
  std::vector<std::string> alerts;
};

// Written into the blocking file so the test can check that the plug-in left it unchanged.
const char kNotAFolder[] = "not a folder";

// A regular file in place of the maker folder gives both alerts, a dangling link there gives none,
// and a dangling link in place of the product folder gives both alerts.
const FolderCase kFolderCases[] = {
    {"MakersFolderIsAFile", [](const std::string& maker, const std::string&) { writeBytes(maker, kNotAFolder); },
     {kCreatingAlert, kVerifyingAlert}},
    {"MakersFolderCannotBeMade",
     [](const std::string& maker, const std::string& elsewhere) {
       ASSERT_EQ(::symlink(elsewhere.c_str(), maker.c_str()), 0);
     },
     {}},
    {"ProductFolderCannotBeMade",
     [](const std::string& maker, const std::string& elsewhere) {
       ASSERT_TRUE(std::filesystem::create_directory(maker));
       ASSERT_EQ(::symlink(elsewhere.c_str(), (maker + "/Typecove 23").c_str()), 0);
     },
     {kCreatingAlert, kVerifyingAlert}},
};

// Lets gtest print a case by its name.
void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class BlockedFolders : public Preferences, public ::testing::WithParamInterface<FolderCase> {};

// The way is blocked before the host exists. The start then runs on defaults in memory with no
// welcome. After the flush and quit, no link target and no preferences file may exist, and a
// blocking file keeps its bytes.
TEST_P(BlockedFolders, GiveTheirAlertsAndNothingIsWritten) {
  TempFolder outside;
  const std::string elsewhere = outside.file("target");
  GetParam().block(makerFolder(), elsewhere);

  aihost::Host& host = makeHost();
  host.start();
  EXPECT_EQ(host.alerts().texts(), GetParam().alerts);
  EXPECT_TRUE(gGlobals.queuedMessages.empty());  // no welcome without a file
  ASSERT_NE(gPrefs, nullptr);
  EXPECT_EQ(gPrefs->checkIntervalDays, 30);
  EXPECT_TRUE(gPrefs->autoCheck);
  host.clock().advance(30.0);
  host.quit();

  EXPECT_FALSE(std::filesystem::exists(elsewhere));
  EXPECT_FALSE(std::filesystem::exists(prefsFile()));
  if (std::filesystem::is_regular_file(makerFolder())) {
    EXPECT_EQ(readBytes(makerFolder()), kNotAFolder);
  }
}

INSTANTIATE_TEST_SUITE_P(Preferences, BlockedFolders, ::testing::ValuesIn(kFolderCases),
                         [](const ::testing::TestParamInfo<FolderCase>& info) { return info.param.name; });

// Dates after today are not due. Today, earlier dates and text that is not a date are due, and so
// are the two values that only a lenient reading would place later. The stored text is kept
// verbatim.
TEST_F(Preferences, ChecksAreDueFromTheStoredDateOn) {
  const std::pair<const char*, bool> cases[] = {
      {"2026-12-13", false}, {"2027-01-01", false}, {"2026-12-12", true}, {"2026-12-11", true}, {"someday", true},
      // Later days only if read leniently: a day the month lacks, or a date followed by more text.
      {"2027-02-30", true},  {"2027-01-01 09:00", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    StoredPrefs stored;
    stored.nextCheck = c.first;
    writePrefsFile(fileText(stored));
    makeHost().start();
    EXPECT_EQ(gPrefs->checkDue, c.second);
    EXPECT_EQ(gPrefs->nextCheckDate, c.first);
    // Closing each host lets the next case's file be read by a fresh start.
    closeHost();
  }
}

TEST_F(Preferences, MissingKeysAreAddedAndTheOthersKept) {
  // A partial file with only four keys.
  writePrefsFile("{\"Prefs\":{\"SaveCount\":5,\"vCheckFreq\":-5,\"pWord\":\"abc\",\"TypecoveOn\":true}}");
  aihost::Host& host = makeHost();
  host.start();

  EXPECT_TRUE(gGlobals.queuedMessages.empty());
  // The four present keys are kept, even the negative interval. The missing keys are written at
  // their defaults, and the counter goes from 5 to 7 with the two start saves.
  EXPECT_EQ(gPrefs->checkIntervalDays, -5);  // not clamped at startup
  EXPECT_EQ(gGlobals.password, "abc");
  EXPECT_TRUE(gGlobals.automaticMode);
  StoredPrefs stored;
  stored.saveCount = 7;
  stored.checkInterval = -5;
  stored.password = "abc";
  stored.automaticMode = true;
  EXPECT_EQ(readBytes(prefsFile()), fileText(stored));
}

// Values of the wrong JSON kind read as defaults and are rewritten in their proper kind. A later
// writePrefs then carries the user's change into the next start.
TEST_F(Preferences, SettingsEditedByHandInAnotherKindReadAsTheDefaultsAndAreSavedInTheirOwnKind) {
  writePrefsFile("{\"Prefs\":{\"SaveCount\":5,\"TypecoveOn\":\"true\",\"vCheckFreq\":\"weekly\",\"autoVCheck\":0,"
                 "\"pWord\":false}}");
  makeHost().start();
  EXPECT_FALSE(gGlobals.automaticMode);
  EXPECT_EQ(gPrefs->checkIntervalDays, 30);
  EXPECT_TRUE(gPrefs->autoCheck);
  EXPECT_EQ(gGlobals.password, "");
  StoredPrefs stored;
  stored.saveCount = 7;
  EXPECT_EQ(readBytes(prefsFile()), fileText(stored));

  // The user's switch reaches the file and is there at the next start.
  gGlobals.automaticMode = true;
  gPrefs->writePrefs();
  closeHost();
  makeHost().start();
  EXPECT_TRUE(gGlobals.automaticMode);
}

// A member whose key holds an escaped quote and backslash survives two load-and-save cycles byte
// for byte, and the settings around it still read.
TEST_F(Preferences, KeyEditedByHandWithQuotesKeepsEverySettingAcrossStarts) {
  StoredPrefs stored;
  stored.automaticMode = true;
  stored.password = "abc";
  std::string text = fileText(stored);
  const std::string oddMember = "\t\t\"my \\\"note\\\\\":\"kept\",\r\n";  // the key: my "note\ (escaped)
  text.insert(text.find("\t\t\"pWord\""), oddMember);
  writePrefsFile(text);

  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    makeHost().start();
    EXPECT_TRUE(gGlobals.automaticMode);
    EXPECT_EQ(gGlobals.password, "abc");
    EXPECT_NE(readBytes(prefsFile()).find(oddMember), std::string::npos);
    closeHost();
  }
}

// Out-of-range intervals read as the nearest 32-bit end, and 2147483646.5 rounds up to the
// maximum. The update field and the file show that value until scheduleNextCheck clamps it: the
// maximum becomes 180 and the minimum becomes 1.
TEST_F(Preferences, IntervalBeyondThirtyTwoBitsIsHeldAtTheNearestEndUntilSchedulingClampsIt) {
  const int32_t most = std::numeric_limits<int32_t>::max();
  const int32_t least = std::numeric_limits<int32_t>::min();
  // The file's dialect has no exponent: 1e300 is written out.
  const std::string huge = "1" + std::string(300, '0') + ".0";
  const struct {
    std::string stored;
    int32_t read;
    int32_t scheduled;
  } cases[] = {{"2147483647", most, 180}, {"2147483648", most, 180},         {"-2147483649", least, 1},
               {huge, most, 180},         {"-" + huge, least, 1},            {"9223372036854775807", most, 180},
               {"-2147483648", least, 1}, {"-9223372036854775808", least, 1}, {"2147483646.5", most, 180}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.substr(0, 20));
    writePrefsFile("{\"Prefs\":{\"vCheckFreq\":" + c.stored + "}}");
    makeHost().start();
    EXPECT_EQ(gPrefs->checkIntervalDays, c.read);
    EXPECT_EQ(gPrefs->daysText, std::to_string(c.read));  // what the update dialog's field shows
    EXPECT_NE(readBytes(prefsFile()).find("\"vCheckFreq\":" + std::to_string(c.read) + "\r\n"), std::string::npos);
    gPrefs->scheduleNextCheck();
    EXPECT_EQ(gPrefs->checkIntervalDays, c.scheduled);
    closeHost();
  }
}

// A file that does not read is kept beside the fresh one, byte for byte, under the next free name: a
// copy kept by an earlier start stays. Nothing else changes.
TEST_F(Preferences, FileThatDoesNotReadIsSetAsideAndStartUsesTheDefaultsWithoutAnAlert) {
  StoredPrefs edited;
  edited.automaticMode = true;
  edited.password = "my password";
  std::string typo = fileText(edited);
  // Spoils the first "false" in the text, which is freeMode's value because the two settings
  // before it are true.
  typo.replace(typo.find("false"), 5, "flase");
  // A misspelled literal, arrays nested 100000 deep, and arrays nested 99 deep: each must count as
  // unreadable.
  const std::string cases[] = {
      typo,
      "{\"Prefs\":{\"TypecoveOn\":true,\"deep\":" + std::string(100000, '[') + std::string(100000, ']') + "}}",
      "{\"Prefs\":{\"TypecoveOn\":true,\"deep\":" + std::string(99, '[') + std::string(99, ']') + "}}",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 60));
    writePrefsFile(text);
    // An existing ".unreadable" copy makes "-2" the next free name, and removing "-2" keeps it
    // free for every case.
    writeBytes(prefsFile() + ".unreadable", "set aside by an earlier start");
    std::filesystem::remove(prefsFile() + ".unreadable-2");
    aihost::Host& host = makeHost();
    host.start();

    EXPECT_TRUE(host.alerts().shown().empty());
    EXPECT_FALSE(gPrefs->firstRun);
    EXPECT_TRUE(gGlobals.queuedMessages.empty());
    EXPECT_FALSE(gGlobals.automaticMode);
    EXPECT_EQ(gGlobals.password, "");
    EXPECT_EQ(readBytes(prefsFile()), fileText(StoredPrefs()));
    EXPECT_EQ(readBytes(prefsFile() + ".unreadable-2"), text);
    closeHost();

    // The fresh file reads: later starts leave what was set aside alone.
    makeHost().start();
    closeHost();
    EXPECT_EQ(readBytes(prefsFile() + ".unreadable"), "set aside by an earlier start");
    EXPECT_EQ(readBytes(prefsFile() + ".unreadable-2"), text);
    EXPECT_EQ(productFolderNames(),
              (std::vector<std::string>{"Preferences", "Preferences.unreadable", "Preferences.unreadable-2"}));
  }
}

// A file that reads is loaded three times without any copy being set aside.
TEST_F(Preferences, GoodFileIsNeverSetAsideAcrossStarts) {
  StoredPrefs stored;
  stored.automaticMode = true;
  writePrefsFile(fileText(stored));
  for (int start = 0; start < 3; ++start) {
    makeHost().start();
    EXPECT_TRUE(gGlobals.automaticMode);
    closeHost();
  }
  EXPECT_EQ(productFolderNames(), std::vector<std::string>{"Preferences"});
}

// A preferences file kept elsewhere and linked: the link stays and the file it names is saved.
TEST_F(Preferences, LinkedFileKeepsTheSettingsAndStaysLinked) {
  TempFolder elsewhere;
  const std::string real = elsewhere.file("Typecove settings");
  StoredPrefs stored;
  stored.automaticMode = true;
  stored.password = "linked";
  writeBytes(real, fileText(stored));
  std::filesystem::create_directories(productFolder());
  ASSERT_EQ(::symlink(real.c_str(), prefsFile().c_str()), 0);

  makeHost().start();
  EXPECT_TRUE(gGlobals.automaticMode);
  EXPECT_EQ(gGlobals.password, "linked");
  closeHost();

  EXPECT_TRUE(std::filesystem::is_symlink(prefsFile()));
  stored.saveCount = 12;
  EXPECT_EQ(readBytes(real), fileText(stored));
  EXPECT_EQ(productFolderNames(), std::vector<std::string>{"Preferences"});
}

// Starts killed inside the first save, as the plug-in writes its file: the next start clears what
// they left and its file is whole.
TEST_F(Preferences, StartsKilledWhileSavingLeaveNothingAfterTheNextStart) {
  StoredPrefs stored;
  stored.automaticMode = true;
  writePrefsFile(fileText(stored));
  for (const bool named : {false, true, true}) {
    StoppedSave killed;
    ASSERT_TRUE(killed.start([this] { makeHost().start(); }, named));
  }
  EXPECT_EQ(productFolderNames().size(), 2u);  // the last killed start's temporary
  EXPECT_EQ(readBytes(prefsFile()), fileText(stored));

  makeHost().start();
  EXPECT_TRUE(gGlobals.automaticMode);
  closeHost();
  EXPECT_EQ(productFolderNames(), std::vector<std::string>{"Preferences"});
  stored.saveCount = 12;
  EXPECT_EQ(readBytes(prefsFile()), fileText(stored));
}

struct GroupCase {
  std::vector<std::string> foreignGroups;  // made by other plug-ins before this one starts
  size_t expectedGroups;                   // groups named exactly "Norvale Plugins" afterwards
  size_t itemGroup;                        // which of them holds the item
};

// With no foreign group one is made. One exact match is reused, and with two matches the item goes
// to the first. A name differing only in case does not match, so a group is made, and the
// Preferences opener must name it.
TEST_F(Preferences, MakersGroupIsFoundByItsExactNameOrMade) {
  const GroupCase cases[] = {
      {{}, 1, 0},
      {{kMakerGroup}, 1, 0},
      {{kMakerGroup, kMakerGroup}, 2, 0},
      {{"Norvale plugins"}, 1, 0},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.foreignGroups.size()) + " foreign groups");
    aihost::Host& host = makeHost();
    std::string error;
    for (const std::string& name : c.foreignGroups) {
      ASSERT_TRUE(host.menus().addForeignGroup(kPreferencesMenuGroup, name, error)) << error;
    }
    host.start();

    std::vector<aihost::MenuGroupView> makers;
    for (const aihost::MenuGroupView& group : host.menus().groups()) {
      if (group.name == kMakerGroup) makers.push_back(group);
    }
    ASSERT_EQ(makers.size(), c.expectedGroups);
    for (size_t index = 0; index < makers.size(); ++index) {
      const bool holdsItem = makers[index].items.size() == 1 && makers[index].items[0].text == kPrefsItem;
      EXPECT_EQ(holdsItem, index == c.itemGroup) << "group " << index;
    }
    aihost::MenuItemView opener;
    ASSERT_TRUE(findItem(kPreferencesMenuGroup, kMakerGroup, &opener));
    EXPECT_EQ(opener.subGroup, kMakerGroup);
    closeHost();
  }
}

// Choosing the item shows nothing and writes nothing. The item also stays in the maker's group
// after the store's shutdown.
TEST_F(Preferences, ChoosingThePluginsItemDoesNothingAndTheItemOutlivesShutdown) {
  aihost::Host& host = makeHost();
  host.start();
  const std::string before = readBytes(prefsFile());
  const size_t linesBefore = host.transcript().lines().size();

  std::string error;
  EXPECT_TRUE(host.menus().choose(kPrefsItem, error)) << error;

  EXPECT_TRUE(host.alerts().shown().empty());
  EXPECT_EQ(host.transcript().lines().size(), linesBefore);
  EXPECT_EQ(readBytes(prefsFile()), before);
  for (const aihost::WindowView& window : host.windows().list()) EXPECT_FALSE(window.shown) << window.title;

  gPrefs->shutdown();
  EXPECT_TRUE(findItem(kMakerGroup, kPrefsItem));
}

}  // namespace
