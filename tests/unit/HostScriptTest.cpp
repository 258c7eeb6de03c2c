// Scripts of host actions: how a line splits into words, what the core commands print, how a failing
// line ends a run, and the aihost program around them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "AIMenu.h"
#include "AITimer.h"
#include "AIURL.h"
#include "HostFixturePlugin.h"
#include "TCSystem.h"
#include "aihost/Alerts.h"
#include "aihost/Runtime.h"
#include "aihost/ScriptRunner.h"
#include "aihost/SuiteRegistry.h"
#include "aihost/Transcript.h"

namespace typecove_test {
namespace {

using Lines = std::vector<std::string>;

TEST(HostScriptWordsTest, QuotedWordsHoldBlanksAndEscapes) {
  const struct {
    const char* line;
    Lines words;
  } cases[] = {
      {"start", {"start"}},
      {"  app-pref  NvTypecove-30\tlaunchedThisVersion 2 ", {"app-pref", "NvTypecove-30", "launchedThisVersion", "2"}},
      {"choose \"Extract Typecove Archive...\"", {"choose", "Extract Typecove Archive..."}},
      {R"(expect-alert "line one\nsaid \"hi\" \\ back")", {"expect-alert", "line one\nsaid \"hi\" \\ back"}},
      {R"(echo "" empty)", {"echo", "", "empty"}},
      {R"(echo "C:\path")", {"echo", R"(C:\path)"}},
  };
  for (const auto& example : cases)
    EXPECT_EQ(aihost::ScriptRunner::splitWords(example.line), example.words) << example.line;

  // An unclosed quote throws ScriptError instead of giving words, and so does a closing quote with
  // a letter right after it instead of a blank.
  for (const char* bad : {"echo \"open", "echo \"closed\"glued"})
    EXPECT_THROW(aihost::ScriptRunner::splitWords(bad), aihost::ScriptError) << bad;
}

// The plug-in adds "Say Hello" (an alert of two lines) and a 3-second timer at startup.
class HostScriptTest : public ::testing::Test {
 protected:
  // Members are built in the order declared: home first, then host from hostOptions(home), then
  // runner over host. Reordering these lines would hand a member an object not yet built.
  TempFolder home;
  aihost::Host host{hostOptions(home)};
  HostFixturePlugin plugin;
  aihost::ScriptRunner runner{host};
  // These pointers stay null until startup runs in the plug-in. The handler uses system only for
  // the menu message, which can only come once start has added the item.
  const TCSystemSuite* system = nullptr;
  const AIMenuSuite* menus = nullptr;
  const AITimerSuite* timers = nullptr;
  AIMenuItemHandle hello = nullptr;

  void SetUp() override {
    // Messages arrive as "caller/selector" strings, and each constant pair here is joined into one
    // string by literal concatenation. The handler is set before loadInto, so it is in place for
    // whatever the host sends once the plug-in is loaded.
    plugin.onMessage = [this](const std::string& call, SPMessageData* message) {
      if (call == kSPInterfaceCaller "/" kSPStartupSelector) startup(message);
      if (call == kSPInterfaceCaller "/" kSPShutdownSelector) shutdown();
      // The alert text holds a real newline, which the transcript prints as a backslash and an n.
      if (call == kCallerAIMenu "/" kSelectorAIGoMenuItem) system->OneButtonAlert("Hello\nworld");
    };
    plugin.loadInto(host);
  }

  // Acquires the three suites, then registers Say Hello in the Type Utilities group and a timer of
  // 180 ticks. The class comment's 3 seconds are those 180 ticks, so one second is 60 ticks (180 /
  // 3).
  void startup(SPMessageData* message) {
    system = plugin.acquire<TCSystemSuite>(kTCSystemSuite, kTCSystemSuiteVersion);
    menus = plugin.acquire<AIMenuSuite>(kAIMenuSuite, kAIMenuSuiteVersion);
    timers = plugin.acquire<AITimerSuite>(kAITimerSuite, kAITimerSuiteVersion);
    AIMenuGroup group = nullptr;
    AITimerHandle timer = nullptr;
    menus->GetBuiltinMenuGroup(kTypeUtilitiesMenuGroup, &group);
    menus->AddMenuItem(message->self, "hello", group, "Say Hello", &hello);
    timers->AddTimer(message->self, "statusCheck", 180, &timer);
  }

  void shutdown() {
    // The item is removed before the menu suite is released, since the removal is a call through
    // that suite. The three releases mirror the acquires in startup.
    menus->RemoveMenuItem(hello);
    plugin.release(kTCSystemSuite, kTCSystemSuiteVersion);
    plugin.release(kAIMenuSuite, kAIMenuSuiteVersion);
    plugin.release(kAITimerSuite, kAITimerSuiteVersion);
  }

  // Feeds the script through a string stream. runner.run gives 0 when every line succeeds and 1
  // when a line fails, as the tests below expect.
  int run(const std::string& script) {
    std::istringstream in(script);
    return runner.run(in);
  }
};

TEST_F(HostScriptTest, CoreCommandsPrintWhatTheUserSees) {
  // Comment lines, blank lines, start, choose and a matching expect-alert print nothing. advance 3
  // moves 3 seconds, which is 180 ticks, so the 180-tick timer fires once. echo joins its words
  // with one blank, dropping the three. After quit, timers lists none.
  const int status = run(
      "# a comment, then a blank line\n"
      "\n"
      "start\n"
      "choose \"Say Hello\" in \"Type Utilities\"\n"
      "expect-alert \"Hello\\nworld\"\n"
      "timers\n"
      "advance 3\n"
      "echo after   three seconds\n"
      "problems\n"
      "quit\n"
      "timers\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(host.transcript().lines(),
            (Lines{"alert: Hello\\nworld", "timer \"statusCheck\" every 180 ticks", "after three seconds",
                   "problems: none", "timers: none"}));
  // The go-timer calls are counted at the plug-in: at 180 ticks a period, 3 seconds give exactly
  // one.
  EXPECT_EQ(std::count(plugin.calls.begin(), plugin.calls.end(), kCallerAITimer "/" kSelectorAIGoTimer), 1);
}

TEST_F(HostScriptTest, MenusListEveryGroupWithItsItems) {
  // foreign-menu-group adds a group of another plug-in, here About, holding an item that leads to
  // a group of its own. The listing shows each group with its items indented by two blanks. An
  // item leading to a group is marked with > and that group, and a foreign item is tagged (another
  // plug-in). The foreign item's own group comes last.
  run("foreign-menu-group About \"About Norvale Plugins\"\nstart\nmenus\nquit\n");
  const Lines& lines = host.transcript().lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "group \"About\"");
  EXPECT_EQ(lines[1], "  item \"About Norvale Plugins\" > group \"About Norvale Plugins\" (another plug-in)");
  auto type = std::find(lines.begin(), lines.end(), "group \"Type Utilities\"");
  ASSERT_NE(type, lines.end());
  EXPECT_EQ(type[1], "  item \"Say Hello\"");
  EXPECT_EQ(lines.back(), "group \"About Norvale Plugins\"");
}

TEST_F(HostScriptTest, AFailingLineEndsTheRunWithItsNumber) {
  // Each script must end with status 1 and a transcript whose last line names the failing line,
  // counted from 1. In the first case the echo after the failing line prints nothing, since the
  // error is still the last line.
  const struct {
    std::string script;
    std::string error;
  } cases[] = {
      {"start\nchoose Nothing\necho not reached\n", "error: line 2: no menu item \"Nothing\""},
      {"start\nexpect-alert Hello\n", "error: line 2: no alert was shown; expected \"Hello\""},
      {"start\nchoose \"Say Hello\"\nexpect-alert Hello\n",
       "error: line 3: the last alert said \"Hello\\nworld\"; expected \"Hello\""},
      {"start\nchoose \"Say Hello\" in \"Tool Palettes\"\n",
       "error: line 2: no menu item \"Say Hello\" in group \"Tool Palettes\""},
      {"launch\n", "error: line 1: unknown command \"launch\""},
      {"quit\n", "error: line 1: the plug-in is not running"},
      {"advance soon\n", "error: line 1: \"soon\" is not a number of seconds"},
      {"version\n", "error: line 1: expected: version N"},
      {"modifiers shift meta\n", "error: line 1: unknown modifier key \"meta\""},
      // A word of the script quoted in the error is escaped once, with the rest of the message.
      {"advance \x1b[2J\n", "error: line 1: \"\\x1b[2J\" is not a number of seconds"},
      {"start\nchoose \"C:\\\\fonts\\n\x07\"\n", "error: line 2: no menu item \"C:\\\\fonts\\n\\x07\""},
      {"start\nchoose \"Say Hello\"\nexpect-alert \"\x1b\"\n",
       "error: line 3: the last alert said \"Hello\\nworld\"; expected \"\\x1b\""},
  };
  // One host serves every case, so the transcript is cleared first, making back() this case's
  // line. A host left started by a failing line is quit, so the next start begins afresh and the
  // quit case finds no plug-in running.
  for (const auto& example : cases) {
    host.transcript().clear();
    // In the C:\\fonts case the script holds C:\\fonts, which splitWords reads as C:\fonts
    // followed by a newline and a BEL byte. The error prints it back as C:\\fonts\n\x07, with the
    // backslash doubled and both controls escaped.
    EXPECT_EQ(run(example.script), 1) << example.script;
    ASSERT_FALSE(host.transcript().lines().empty());
    EXPECT_EQ(host.transcript().lines().back(), example.error);
    if (host.started()) host.quit();
  }
}

// Lines of the transcript that hold a byte a terminal would act on (a C0 or C1 control, DEL) or that is
// not UTF-8.
Lines linesWithRawControls(const Lines& lines) {
  // A line is returned if it holds any byte below 0x20, the byte 0x7F, the two-byte UTF-8 form of
  // U+009B, or a 0xFF byte, which never appears in UTF-8. An empty result means no such byte was
  // printed raw.
  Lines raw;
  for (const std::string& line : lines) {
    const bool control = std::any_of(line.begin(), line.end(), [](char c) {
      // The cast makes bytes from 0x80 up compare as values above 0x7F. As a signed char they
      // could be negative and would pass the < 0x20 test.
      const unsigned char byte = static_cast<unsigned char>(c);
      return byte < 0x20 || byte == 0x7F;
    });
    if (control || line.find("\xc2\x9b") != std::string::npos || line.find('\xff') != std::string::npos)
      raw.push_back(line);
  }
  return raw;
}

TEST_F(HostScriptTest, TextsOfThePluginAndTheScriptArePrintedEscaped) {
  AIMenuItemHandle wipe = nullptr;
  // The handler is replaced whole, so it calls the fixture's startup and shutdown itself. It also
  // adds a second item and timer whose names carry control bytes, a U+009B, a lone 0xFF and a
  // backslash.
  plugin.onMessage = [this, &wipe](const std::string& call, SPMessageData* message) {
    if (call == kSPInterfaceCaller "/" kSPStartupSelector) {
      startup(message);
      AIMenuGroup group = nullptr;
      AITimerHandle timer = nullptr;
      menus->GetBuiltinMenuGroup(kTypeUtilitiesMenuGroup, &group);
      menus->AddMenuItem(message->self, "wipe", group, "Wipe\x1b[2J\xc2\x9b C:\\fonts", &wipe);
      timers->AddTimer(message->self, "tick\x07\xff\\", 60, &timer);
    }
    if (call == kCallerAIMenu "/" kSelectorAIGoMenuItem) {
      system->OneButtonAlert("Title\x1b]0;owned\x07 in C:\\fonts");
      // With no answer queued, ask answers no and records a problem. Both the question line and
      // the problem quote this text.
      host.alerts().ask("Really\x1b\n?");  // no answer queued: a problem quoting the question
    }
    if (call == kSPInterfaceCaller "/" kSPShutdownSelector) {
      // shutdown removes only hello, so wipe is removed here first.
      menus->RemoveMenuItem(wipe);
      shutdown();
    }
  };
  const int status = run(
      "app-pref \"pre\x1b\\\\\" launched 1\n"
      "app-prefs\n"
      "start\n"
      "menus\n"
      "timers\n"
      "choose \"Wipe\x1b[2J\xc2\x9b C:\\\\fonts\"\n"
      "echo \"raw \x7f in the script\"\n"
      "problems\n"
      "quit\n");
  EXPECT_EQ(status, 0) << host.transcript().lines().back();
  const Lines& lines = host.transcript().lines();
  for (const char* expected :
       {"app-pref pre\\x1b\\\\ launched = 1", "  item \"Wipe\\x1b[2J\\u009b C:\\\\fonts\"",
        "timer \"tick\\x07\\xff\\\\\" every 60 ticks", "alert: Title\\x1b]0;owned\\x07 in C:\\\\fonts",
        "question: Really\\x1b\\n? -> no", "raw \\x7f in the script",
        "problem: question with no answer queued: Really\\x1b\\n?"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
  }
  EXPECT_EQ(linesWithRawControls(lines), Lines());
  // Problems keep the text as the plug-in gave it, with the raw ESC and newline; only what is
  // printed is escaped.
  EXPECT_EQ(host.problems(), Lines{"question with no answer queued: Really\x1b\n?"});
}

// From inside the menu message quit is refused both ways. The script command throws ScriptError,
// and a direct host.quit() records a problem and leaves the host started.
TEST_F(HostScriptTest, QuitAndStartWaitUntilThePluginsMessageIsHandled) {
  std::string refused;
  // The old handler is captured by value as previous. Capturing plugin.onMessage by reference
  // would reach this new handler again and recurse.
  plugin.onMessage = [this, previous = plugin.onMessage, &refused](const std::string& call, SPMessageData* message) {
    previous(call, message);
    if (call != kCallerAIMenu "/" kSelectorAIGoMenuItem) return;
    // As from a modal dialog's loop: the module's code is still on the stack.
    try {
      runner.runLine("quit");
    } catch (const aihost::ScriptError& error) {
      refused = error.what();
    }
    host.quit();
  };
  ASSERT_EQ(run("start\nchoose \"Say Hello\"\n"), 0);
  EXPECT_EQ(refused, "quit cannot run while the plug-in handles a message");
  EXPECT_TRUE(host.started());
  EXPECT_EQ(host.problems(), (Lines{"quit from inside a message to the plug-in"}));
  // Quits here, outside any message, where quit is allowed.
  host.quit();
}

TEST_F(HostScriptTest, DriverSettingsReachTheHost) {
  // None of these settings prints a line, so the app-prefs listing is the transcript's first line.
  // Unquoted trailing words are joined with one blank, as in org Analytical Engines, and modifiers
  // ORs its keys together. answer yes queues the answer that ask takes below, and refuse-suite
  // makes acquiring the URL suite fail.
  run("version 29\nuser \"Ada Lovelace\"\norg Analytical Engines\nmachine-id 01234567-89ab-cdef-0123-456789abcdef\n"
      "app-pref NvTypecove-30 launchedThisVersion 2\nrefuse-suite AI URL Suite\nmodifiers shift control\n"
      "answer yes\napp-prefs\n");
  EXPECT_EQ(host.runtime().majorVersion(), 29);
  EXPECT_EQ(host.runtime().userName(), "Ada Lovelace");
  EXPECT_EQ(host.runtime().organization(), "Analytical Engines");
  EXPECT_EQ(host.runtime().machineId(), "01234567-89ab-cdef-0123-456789abcdef");
  EXPECT_EQ(host.runtime().modifiers(), kTCModifierShift | kTCModifierControl);
  const void* suite = nullptr;
  EXPECT_EQ(host.suites().basicSuite()->AcquireSuite(kAIURLSuite, kAIURLSuiteVersion, &suite), kSPSuiteNotFoundError);
  EXPECT_TRUE(host.alerts().ask("Proceed?"));
  EXPECT_EQ(host.transcript().lines().front(), "app-pref NvTypecove-30 launchedThisVersion = 2");
}

struct ProgramRun {
  // Stays -1 when popen fails or the program does not end by a normal exit, as on a signal;
  // otherwise it is the exit code.
  int status = -1;
  // The output split at newlines, without them; a final newline adds no empty line.
  Lines output;
  std::string bytes;  // the whole standard output
};

// Runs aihost with arguments (each single-quoted for the shell) and collects its standard output; its
// standard error goes to the file errorsTo.
ProgramRun runAihost(const std::vector<std::string>& arguments, const std::string& errorsTo = "/dev/null") {
  // Each part is single-quoted so that a path with blanks stays one argument for the shell that
  // popen runs.
  std::string command = std::string("'") + HOST_AIHOST_PATH + "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  // Standard error goes to a file, so the pipe carries standard output alone.
  command += " 2>'" + errorsTo + "'";
  ProgramRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  std::string text;
  while (size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, count);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.bytes = text;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) run.output.push_back(line);
  return run;
}

TEST(HostProgramTest, RunsAScriptAgainstAModule) {
  TempFolder home;
  const std::string module = std::string(HOST_FIXTURE_DIR) + "/HostFixtureGood.so";
  // A start after quit is a restarted host: the module is loaded afresh.
  writeBytes(home.file("ok.script"), "start\nchoose \"Fixture Item\"\nquit\nstart\nchoose \"Fixture Item\"\nproblems\n");
  // After quit, the next start loads the module again, so both alerts report one startup since
  // load.
  ProgramRun run = runAihost({"--plugin", module, "--home", home.path(), "run", home.file("ok.script")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, (Lines{"alert: Fixture chose its item; startups since load: 1",
                               "alert: Fixture chose its item; startups since load: 1", "problems: none"}));

  writeBytes(home.file("bad.script"), "start\nchoose Nothing\n");
  // Options given in the other order are accepted too. The failing line ends the run with status 1
  // and only the error line on standard output.
  run = runAihost({"--home", home.path(), "--plugin", module, "run", home.file("bad.script")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, Lines{"error: line 2: no menu item \"Nothing\""});
}

TEST(HostProgramTest, PrintsTheScriptsAndTheDataFoldersTextsEscaped) {
  TempFolder home;
  const std::string module = std::string(HOST_FIXTURE_DIR) + "/HostFixtureGood.so";
  // A preferences file the host cannot read: its problem quotes the file's key.
  std::filesystem::create_directories(home.file("aihost"));
  // The JSON escapes decode to ESC, BEL and U+009B in the prefix and the key. The value is a
  // string where an integer is due, which makes the file unreadable, and the problem quotes both
  // names escaped.
  writeBytes(home.file("aihost/app-preferences.json"), R"({"Nv\u001b]0;owned\u0007": {"n\u009b": "x"}})");
  writeBytes(home.file("echo.script"), "echo \"\x1b[2J\x07\x7f\xc2\x9b\xff done\"\nstart\nchoose \"Fixture Item\"\n");
  // Standard error is kept in a file so the problem line, prefixed with "aihost: problem:", can be
  // checked. The status is still 0, so a problem does not fail the run.
  const ProgramRun run =
      runAihost({"--plugin", module, "--home", home.path(), "run", home.file("echo.script")}, home.file("errors"));
  EXPECT_EQ(run.status, 0);
  // Every raw byte of the echo word comes out escaped; only the newline ending each line stays
  // raw.
  EXPECT_EQ(run.bytes, "\\x1b[2J\\x07\\x7f\\u009b\\xff done\nalert: Fixture chose its item; startups since load: 1\n");
  EXPECT_EQ(readBytes(home.file("errors")), "aihost: problem: application preferences " + home.path() +
                                                "/aihost/app-preferences.json unreadable: Nv\\x1b]0;owned\\x07 "
                                                "n\\u009b is not a 32-bit integer\n");
}

TEST(HostProgramTest, CommandLineAndLoadingErrors) {
  TempFolder home;
  writeBytes(home.file("empty.script"), "");
  // A module path that cannot be opened ends with status 1 and an error line. An unknown option, a
  // version that is not a number, or run without a script gives 2, and a missing script file gives
  // 1.
  ProgramRun run = runAihost({"--plugin", home.file("none.so"), "--home", home.path(), "run", home.file("empty.script")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, Lines{"error: " + home.file("none.so") + ": cannot be opened"});

  EXPECT_EQ(runAihost({"--home", home.path(), "--colour", "red", "run", home.file("empty.script")}).status, 2);
  EXPECT_EQ(runAihost({"--home", home.path(), "--version", "thirty", "run", home.file("empty.script")}).status, 2);
  EXPECT_EQ(runAihost({"--home", home.path(), "run"}).status, 2);
  run = runAihost({"--home", home.path(), "run", home.file("missing.script")});
  EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace typecove_test
