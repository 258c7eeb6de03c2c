// The simulated host: loads a plug-in module, sends it the messages a real host sends, serves its
// suites, and lets tests and the aihost program drive it as a user would.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "SPMessages.h"

namespace aihost {

class SuiteRegistry;
class Clock;
class Menus;
class Notifiers;
class Timers;
class AppPreferences;
class Runtime;
class Alerts;
class Transcript;
class Windows;
class Documents;
class HeldSuites;

struct HostOptions {
  std::string home;           // data folder; "" = $XDG_DATA_HOME, else ~/.local/share
  int32_t majorVersion = 30;  // the running host's major version
  int32_t bitness = 64;
  std::string machineId;      // "" = derived from /etc/machine-id
  std::string userName;
  std::string organization;
  double startTime = 0;       // virtual clock start, seconds since 1970; 0 = the system clock now
};

class Host {
 public:
  explicit Host(const HostOptions& options = HostOptions());
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Loads a module by path: reads its property list (kind, interface version 2, entry name, name), then
  // dlopens it and finds the entry. False and a reason on failure.
  bool loadModule(const std::string& path, std::string& error);
  // Loads the module last loaded by path again, after quit closed it (a restart of the host). False
  // and a reason when nothing was loaded by path or the load fails.
  bool reload(std::string& error);
  // Takes an entry function directly (in-process tests), with the resource blob the module would embed.
  void loadEntry(SPPluginEntryProc entry, const uint8_t* resources, size_t resourcesSize);
  // The plug-in's name from its property list, or as it renamed itself.
  std::string pluginName() const;
  void setPluginName(const std::string& name);
  // The same name as host-owned C text, valid until the next rename (what the plug-ins suite hands out).
  const char* pluginNameText() const;

  // "SP Interface"/"Startup", then "AI Application Started Notifier". The first start takes the user
  // folder for this host until it goes (UserFolderLock.h): while another host on the same data folder
  // runs the plug-in, it says so (tell) and waits for it to end.
  void start();
  // "AI Application Shutdown Notifier", then "SP Interface"/"Shutdown", then unload.
  void quit();
  bool started() const;

  // Sends one message to the plug-in; the record's head is filled in here. Returns the entry's result.
  SPErr send(const char* caller, const char* selector, SPMessageData* message);
  // The message being handled, or null between messages (who acquires a suite, for instance).
  bool inMessage() const;
  // The plug-in instance's reference (the messages' self); null while none is loaded. A new one for
  // each load and for each instance after a quit, so handles of an instance that has quit are told apart.
  SPPluginRef pluginRef() const;
  // True on the thread that made the host (its main thread).
  bool onMainThread() const;
  // True while a plug-in is loaded (by path or entry).
  bool loaded() const;
  // The module's path when it was loaded by path; "" otherwise.
  std::string modulePath() const;

  const HostOptions& options() const;
  // The host's data folder, created when missing.
  std::string dataFolder() const;

  SuiteRegistry& suites();
  Clock& clock();
  Menus& menus();
  Notifiers& notifiers();
  Timers& timers();
  AppPreferences& appPreferences();
  Runtime& runtime();
  Alerts& alerts();
  Transcript& transcript();
  Windows& windows();
  Documents& documents();
  // The same areas, to read.
  const SuiteRegistry& suites() const;
  const Clock& clock() const;
  const Menus& menus() const;
  const Notifiers& notifiers() const;
  const Timers& timers() const;
  const AppPreferences& appPreferences() const;
  const Runtime& runtime() const;
  const Alerts& alerts() const;
  const Transcript& transcript() const;
  const Windows& windows() const;
  const Documents& documents() const;
  // The memory and paint suites the plug-in only holds.
  HeldSuites& heldSuites();

  // Misuse the host noticed instead of aborting (a suite used after release, a leaked reference, an
  // alert nobody answered...). Tests end by checking it is empty. A problem quotes texts of the plug-in
  // as they are; it is escaped by Transcript::oneLine where it is printed.
  const std::vector<std::string>& problems() const;
  void recordProblem(const std::string& problem);

  // What the host tells whoever runs it, beside what a user sees: that it waits for the user folder, a
  // font file it passes over. Each kept, in order, and written to out as it comes once tellTo named one,
  // as "aihost: " and the note made one line by Transcript::oneLine (aihost: standard error).
  void tell(const std::string& note);
  const std::vector<std::string>& notes() const;
  void tellTo(std::ostream* out);

  // The process-wide host that suite functions (plain C) reach; the last one constructed.
  static Host* current();
  // The current host for a function of suiteName; records a problem when the plug-in calls it while
  // it holds no acquisition of that suite (a table used after its release). Null when there is no host.
  // suiteName is one of the suite name constants.
  static Host* forSuite(const char* suiteName);

  struct Impl;

 private:
  // Ends the plug-in instance after its shutdown (or before the host goes): its subscriptions,
  // timers, one-shots and windows go, leaked suites are recorded, a module loaded by path is closed.
  void unload();

  std::unique_ptr<Impl> impl_;
};

}  // namespace aihost
