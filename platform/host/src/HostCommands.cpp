// Script commands of the host's core. One line of a script is one command and its words; "double
// quoted" words may hold blanks and the escapes \" \\ \n. Where TEXT is the last argument, the
// remaining words are joined by single blanks. Output lines go to the transcript.
//
//   command                          what it does (output)
//   version N                        the running host's major version (default 30)
//   user NAME                        the registered user name
//   org ORG                          the registered organisation
//   machine-id ID                    this computer's identifier
//   app-pref PREFIX SUFFIX VALUE     stores an integer application preference
//   app-prefs                        ("app-pref PREFIX SUFFIX = VALUE" for each stored preference)
//   foreign-menu-group GROUP NAME    a group NAME made by another plug-in, opened by an item NAME at the
//                                    end of the built-in group GROUP (use before start)
//   refuse-suite NAME                the host refuses the suite NAME (every version) from now on
//   start                            "SP Interface"/"Startup", then "AI Application Started Notifier"; after
//                                    a quit the module is loaded again first, as a restarted host would
//   quit                             "AI Application Shutdown Notifier", "SP Interface"/"Shutdown", unload
//   menu-update                      "AI Menu"/"AI Update"
//   choose TEXT [in GROUP]           the user chooses the menu item showing TEXT (in the group named
//                                    GROUP when given): "AI Menu"/"AI Go"
//   menus                            (every group in index order: 'group "NAME"', then its items:
//                                    '  item "TEXT"' [> group "SUB"] [[x]] [(disabled)] [(another plug-in)])
//   advance SECONDS                  moves the host clock on, running timers and one-shots as they fall due
//   timers                           ('timer "NAME" every N ticks' for each timer, or "timers: none")
//   answer yes|no                    queues the answer to the next yes/no question
//   modifiers KEY...                 the modifier keys held from now on: shift, alt, control, or none
//   echo TEXT                        (TEXT)
//   expect-alert TEXT                fails unless the last alert shown says TEXT
//   problems                         ("problem: ..." for each misuse the host noticed, or "problems: none")
//   network CONNECT-TO CA-FILE       the network settings of HTTPS clients: CONNECT-TO is
//                                    "HOST:PORT:CONNECT-HOST:CONNECT-PORT" (HOST:PORT is reached at the
//                                    other address) and CA-FILE an extra CA bundle; "" for none
//   wait-posted SECONDS              waits up to SECONDS of real time for work posted from other threads
//                                    (an HTTPS reply) and runs it; ("wait-posted: nothing") when none came
#include "HostCommands.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "TCSystem.h"
#include "aihost/Alerts.h"
#include "aihost/AppPreferences.h"
#include "aihost/Clock.h"
#include "aihost/Host.h"
#include "aihost/Menus.h"
#include "aihost/Runtime.h"
#include "aihost/ScriptRunner.h"
#include "aihost/SuiteRegistry.h"
#include "aihost/Timers.h"
#include "aihost/Transcript.h"

namespace aihost {

namespace {

using Args = std::vector<std::string>;

void expectCount(const Args& args, size_t count, const char* usage) {
  if (args.size() != count) throw ScriptError(std::string("expected: ") + usage);
}

std::string joined(const Args& args, size_t from, const char* usage) {
  if (args.size() <= from) throw ScriptError(std::string("expected: ") + usage);
  std::string text = args[from];
  for (size_t i = from + 1; i < args.size(); ++i) text += " " + args[i];
  return text;
}

int32_t integer(const std::string& word) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end || errno || value < INT32_MIN || value > INT32_MAX)
    throw ScriptError("\"" + word + "\" is not an integer");
  return static_cast<int32_t>(value);
}

double seconds(const std::string& word) {
  char* end = nullptr;
  const double value = std::strtod(word.c_str(), &end);
  if (word.empty() || *end || !(value >= 0)) throw ScriptError("\"" + word + "\" is not a number of seconds");
  return value;
}

void requireRunning(Host& host) {
  if (!host.started()) throw ScriptError("the plug-in is not running");
}

void print(Host& host, const std::vector<std::string>& lines, const std::string& none) {
  if (lines.empty()) host.transcript().add(none);
  for (const std::string& line : lines) host.transcript().add(line);
}

void addRuntimeCommands(ScriptRunner& runner) {
  runner.addCommand("version", "N", [](Host& host, const Args& args) {
    expectCount(args, 1, "version N");
    host.runtime().setMajorVersion(integer(args[0]));
  });
  runner.addCommand("user", "NAME", [](Host& host, const Args& args) {
    host.runtime().setUserName(joined(args, 0, "user NAME"));
  });
  runner.addCommand("org", "ORG", [](Host& host, const Args& args) {
    host.runtime().setOrganization(joined(args, 0, "org ORG"));
  });
  runner.addCommand("machine-id", "ID", [](Host& host, const Args& args) {
    expectCount(args, 1, "machine-id ID");
    host.runtime().setMachineId(args[0]);
  });
  runner.addCommand("app-pref", "PREFIX SUFFIX VALUE", [](Host& host, const Args& args) {
    expectCount(args, 3, "app-pref PREFIX SUFFIX VALUE");
    host.appPreferences().put(args[0], args[1], integer(args[2]));
  });
  runner.addCommand("app-prefs", "", [](Host& host, const Args& args) {
    expectCount(args, 0, "app-prefs");
    std::vector<std::string> lines;
    for (const std::string& preference : host.appPreferences().describe()) lines.push_back("app-pref " + preference);
    print(host, lines, "app-prefs: none");
  });
  runner.addCommand("refuse-suite", "NAME", [](Host& host, const Args& args) {
    host.suites().refuse(joined(args, 0, "refuse-suite NAME"));
  });
  runner.addCommand("modifiers", "shift|alt|control|none...", [](Host& host, const Args& args) {
    if (args.empty()) throw ScriptError("expected: modifiers shift|alt|control|none...");
    int32_t bits = 0;
    for (const std::string& key : args) {
      if (key == "shift") bits |= kTCModifierShift;
      else if (key == "alt") bits |= kTCModifierAlt;
      else if (key == "control") bits |= kTCModifierControl;
      else if (key != "none") throw ScriptError("unknown modifier key \"" + key + "\"");
    }
    host.runtime().setModifiers(bits);
  });
}

void addLifecycleCommands(ScriptRunner& runner) {
  runner.addCommand("start", "", [](Host& host, const Args& args) {
    expectCount(args, 0, "start");
    if (host.started()) throw ScriptError("the plug-in runs already");
    if (host.inMessage()) throw ScriptError("start cannot run while the plug-in handles a message");
    std::string error;
    if (!host.loaded() && !host.reload(error)) throw ScriptError(error);
    host.start();
  });
  runner.addCommand("quit", "", [](Host& host, const Args& args) {
    expectCount(args, 0, "quit");
    requireRunning(host);
    if (host.inMessage()) throw ScriptError("quit cannot run while the plug-in handles a message");
    host.quit();
  });
  runner.addCommand("advance", "SECONDS", [](Host& host, const Args& args) {
    expectCount(args, 1, "advance SECONDS");
    host.clock().advance(seconds(args[0]));
  });
  runner.addCommand("timers", "", [](Host& host, const Args& args) {
    expectCount(args, 0, "timers");
    print(host, host.timers().describe(), "timers: none");
  });
}

void addMenuCommands(ScriptRunner& runner) {
  runner.addCommand("foreign-menu-group", "GROUP NAME", [](Host& host, const Args& args) {
    expectCount(args, 2, "foreign-menu-group GROUP NAME");
    std::string error;
    if (!host.menus().addForeignGroup(args[0], args[1], error)) throw ScriptError(error);
  });
  runner.addCommand("menu-update", "", [](Host& host, const Args& args) {
    expectCount(args, 0, "menu-update");
    requireRunning(host);
    host.menus().update();
  });
  runner.addCommand("choose", "\"ITEM TEXT\" [in \"GROUP\"]", [](Host& host, const Args& args) {
    std::string error;
    std::string group;
    Args words = args;
    if (words.size() == 3 && words[1] == "in") {
      group = words[2];
      words.resize(1);
    }
    if (!host.menus().choose(joined(words, 0, "choose \"ITEM TEXT\" [in \"GROUP\"]"), error, group))
      throw ScriptError(error);
  });
  runner.addCommand("menus", "", [](Host& host, const Args& args) {
    expectCount(args, 0, "menus");
    print(host, host.menus().describe(), "menus: none");
  });
}

void addDialogueCommands(ScriptRunner& runner) {
  runner.addCommand("answer", "yes|no", [](Host& host, const Args& args) {
    expectCount(args, 1, "answer yes|no");
    if (args[0] != "yes" && args[0] != "no") throw ScriptError("expected: answer yes|no");
    host.alerts().queueAnswer(args[0] == "yes");
  });
  runner.addCommand("echo", "TEXT", [](Host& host, const Args& args) {
    host.transcript().add(Transcript::oneLine(joined(args, 0, "echo TEXT")));
  });
  runner.addCommand("expect-alert", "TEXT", [](Host& host, const Args& args) {
    const std::string expected = joined(args, 0, "expect-alert TEXT");
    const auto& shown = host.alerts().shown();
    if (shown.empty()) throw ScriptError("no alert was shown; expected " + inQuotes(expected));
    if (shown.back().text != expected)
      throw ScriptError("the last alert said " + inQuotes(shown.back().text) + "; expected " + inQuotes(expected));
  });
  runner.addCommand("problems", "", [](Host& host, const Args& args) {
    expectCount(args, 0, "problems");
    std::vector<std::string> lines;
    for (const std::string& problem : host.problems()) lines.push_back("problem: " + Transcript::oneLine(problem));
    print(host, lines, "problems: none");
  });
}

void addNetworkCommands(ScriptRunner& runner) {
  runner.addCommand("network", "CONNECT-TO CA-FILE", [](Host& host, const Args& args) {
    expectCount(args, 2, "network CONNECT-TO CA-FILE");
    host.runtime().setNetworkSettings(args[0], args[1]);
  });
  runner.addCommand("wait-posted", "SECONDS", [](Host& host, const Args& args) {
    expectCount(args, 1, "wait-posted SECONDS");
    if (!host.clock().waitForPosted(seconds(args[0]))) host.transcript().add("wait-posted: nothing");
  });
}

}  // namespace

void addHostCommands(ScriptRunner& runner) {
  addRuntimeCommands(runner);
  addLifecycleCommands(runner);
  addMenuCommands(runner);
  addDialogueCommands(runner);
  addNetworkCommands(runner);
}

}  // namespace aihost
