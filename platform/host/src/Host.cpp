/*
 * Runs one plug-in at a time. The constructor builds the host's areas and installs their suites.
 * loadModule or loadEntry takes the plug-in's entry point, start and quit send it the startup and
 * shutdown messages, and unload clears what the instance left behind. Every message goes through
 * send, which fills the message header, counts nesting so that start and quit refuse to run inside
 * a message, and keeps the globals the plug-in hands back. Misuse is gathered as deduplicated
 * problems, and the constructed host is published process-wide for the suite entry points.
 */
#include "aihost/Host.h"

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "AIMessages.h"
#include "CoreSuites.h"
#include "HeldSuites.h"
#include "PluginProperties.h"
#include "UserFolderLock.h"
#include "aihost/Alerts.h"
#include "aihost/AppPreferences.h"
#include "aihost/Clock.h"
#include "aihost/Documents.h"
#include "aihost/Menus.h"
#include "aihost/ModuleResources.h"
#include "aihost/Notifiers.h"
#include "aihost/Runtime.h"
#include "aihost/SuiteRegistry.h"
#include "aihost/Timers.h"
#include "aihost/Transcript.h"
#include "aihost/Windows.h"

namespace aihost {

namespace {

// Set by each constructor; a destructor clears it only while it still points at that host, so
// destroying an older host never clears a newer one.
std::atomic<Host*> gCurrentHost{nullptr};

// Uses HOME when it is set and non-empty, else the password entry's folder; with neither it gives
// "", and the data folder becomes "/.local/share".
std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  const passwd* user = getpwuid(getuid());
  return user && user->pw_dir ? user->pw_dir : "";
}

// --home, else $XDG_DATA_HOME (only an absolute one counts), else ~/.local/share.
std::string chooseDataFolder(const HostOptions& options) {
  std::string folder = options.home;
  if (folder.empty()) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    folder = xdg && xdg[0] == '/' ? std::string(xdg) : homeFolder() + "/.local/share";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

struct Host::Impl {
  HostOptions options;
  std::string dataFolder;
  std::thread::id mainThread;

  std::unique_ptr<Transcript> transcript;
  std::unique_ptr<SuiteRegistry> suites;
  std::unique_ptr<Clock> clock;
  std::unique_ptr<Alerts> alerts;
  std::unique_ptr<Runtime> runtime;
  std::unique_ptr<AppPreferences> appPreferences;
  std::unique_ptr<Menus> menus;
  std::unique_ptr<Notifiers> notifiers;
  std::unique_ptr<Timers> timers;
  std::unique_ptr<HeldSuites> heldSuites;
  std::unique_ptr<Windows> windows;
  std::unique_ptr<Documents> documents;

  // The plug-in.
  SPPluginEntryProc entry = nullptr;
  void* library = nullptr;  // set when loaded by path
  std::string modulePath;
  std::string lastModulePath;  // kept after unload, for a restart
  std::string entryName;
  std::string propertyName;  // from the property list
  std::string name;          // as the plug-in renamed itself
  SPPluginRef ref = nullptr;
  std::vector<std::unique_ptr<char>> refTags;  // never freed, so no two instances share a reference
  void* globals = nullptr;
  bool started = false;
  // Counts the send calls now in progress; above zero means the host is inside a message to the
  // plug-in.
  int messageDepth = 0;

  std::mutex problemsMutex;
  std::vector<std::string> problems;
  std::vector<std::string> notes;
  std::ostream* notesOut = nullptr;

  // Taken at the first start; null where it could not be held.
  bool userFolderClaimed = false;
  std::shared_ptr<UserFolderLock> userFolderLock;

  // Gives the instance a reference from a fresh allocation, no globals, and the name from its
  // property list. It runs on each load and, for an entry linked into the process, again on
  // unload.
  void newInstance() {
    refTags.push_back(std::make_unique<char>());
    ref = reinterpret_cast<SPPluginRef>(refTags.back().get());
    globals = nullptr;
    name = propertyName;
  }
};

Host::Host(const HostOptions& options) : impl_(std::make_unique<Impl>()) {
  Impl& p = *impl_;
  p.options = options;
  p.mainThread = std::this_thread::get_id();
  p.dataFolder = chooseDataFolder(options);
  gCurrentHost = this;

  // Areas are made once impl_ is in place, so that their constructors may ask the host.
  p.transcript = std::make_unique<Transcript>();
  p.suites = std::make_unique<SuiteRegistry>();
  // A data folder that cannot be made is only recorded and the host goes on; dataFolder() tries to
  // make it again each time it is asked.
  std::error_code error;
  std::filesystem::create_directories(p.dataFolder, error);
  if (error) recordProblem("data folder " + p.dataFolder + " cannot be made: " + error.message());
  p.clock = std::make_unique<Clock>(*this);
  p.alerts = std::make_unique<Alerts>(*this);
  p.runtime = std::make_unique<Runtime>(*this, options);
  p.appPreferences = std::make_unique<AppPreferences>(*this);
  p.menus = std::make_unique<Menus>(*this);
  p.notifiers = std::make_unique<Notifiers>(*this);
  p.timers = std::make_unique<Timers>(*this);
  p.heldSuites = std::make_unique<HeldSuites>(*this);
  p.windows = std::make_unique<Windows>(*this);
  p.documents = std::make_unique<Documents>(*this);

  p.suites->add(kSPBasicSuite, kSPBasicSuiteVersion, p.suites->basicSuite());
  installSystemSuite(*this);
  installPluginsSuite(*this);
  p.runtime->installSuites();
  p.appPreferences->installSuites();
  p.menus->installSuites();
  p.notifiers->installSuites();
  p.timers->installSuites();
  p.heldSuites->installSuites();
  p.windows->installSuites();
  p.documents->installSuites();

  p.appPreferences->load();
}

Host::~Host() {
  // A running plug-in gets the full shutdown; one that is loaded but never started is only
  // unloaded. Documents and windows are reset in either case.
  if (impl_->started) quit();
  else if (loaded()) unload();
  impl_->documents->reset();
  impl_->windows->reset();
  Host* self = this;
  gCurrentHost.compare_exchange_strong(self, nullptr);
}

bool Host::loadModule(const std::string& path, std::string& error) {
  Impl& p = *impl_;
  if (loaded()) {
    error = "a plug-in is loaded already";
    return false;
  }
  // An absolute path, so that dlopen opens the very file whose resources were read.
  std::error_code pathError;
  std::string file = std::filesystem::absolute(path, pathError).string();
  // When the absolute path cannot be formed, the path is used as given.
  if (pathError) file = path;

  std::vector<uint8_t> resources;
  // Resources and properties are read before dlopen, so a file without valid plug-in properties is
  // never loaded into the process.
  if (!readModuleResources(file, resources, error)) return false;
  PluginProperties properties;
  std::string why;
  if (!readPluginProperties(resources.data(), resources.size(), properties, why)) {
    error = file + ": " + why;
    return false;
  }
  // Clears any earlier error, so the dlerror after a failed dlopen reports this call.
  dlerror();
  // RTLD_NOW resolves every symbol here, so a missing one fails the load instead of a later
  // message; RTLD_LOCAL keeps the module's symbols out of other lookups.
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = dlerror();
    error = file + ": cannot be loaded: " + (reason ? reason : "unknown reason");
    return false;
  }
  void* symbol = dlsym(library, properties.entryName.c_str());
  if (!symbol) {
    // The library is closed again, so a failed load leaves nothing open and loaded() stays false.
    dlclose(library);
    error = file + ": does not export its entry point \"" + properties.entryName + "\"";
    return false;
  }
  p.library = library;
  p.entry = reinterpret_cast<SPPluginEntryProc>(symbol);
  p.modulePath = file;
  p.lastModulePath = file;
  p.entryName = properties.entryName;
  p.propertyName = properties.name;
  p.newInstance();
  return true;
}

bool Host::reload(std::string& error) {
  if (impl_->lastModulePath.empty()) {
    error = "no plug-in was loaded by path";
    return false;
  }
  // lastModulePath survives unload, so this opens the same file again; it fails like loadModule
  // when a plug-in is still loaded.
  return loadModule(impl_->lastModulePath, error);
}

void Host::loadEntry(SPPluginEntryProc entry, const uint8_t* resources, size_t resourcesSize) {
  Impl& p = *impl_;
  if (loaded()) {
    recordProblem("loadEntry while a plug-in is loaded");
    return;
  }
  PluginProperties properties;
  std::string why;
  // Bad resources are only recorded; the entry is still taken, with the standard entry name when
  // the properties give none.
  if (!readPluginProperties(resources, resourcesSize, properties, why))
    recordProblem("the entry's resources: " + why);
  p.entry = entry;
  p.entryName = properties.entryName.empty() ? kSPPluginEntryName : properties.entryName;
  p.propertyName = properties.name;
  p.newInstance();
}

std::string Host::pluginName() const { return impl_->name; }
void Host::setPluginName(const std::string& name) { impl_->name = name; }
const char* Host::pluginNameText() const { return impl_->name.c_str(); }

void Host::start() {
  Impl& p = *impl_;
  if (!loaded()) return recordProblem("start with no plug-in loaded");
  if (p.started) return recordProblem("start while the plug-in runs");
  if (inMessage()) return recordProblem("start from inside a message to the plug-in");
  // The user-folder lock is attempted only at this host's first start, even if it could not be
  // held then; restarts keep whatever was taken.
  if (!p.userFolderClaimed) {
    p.userFolderClaimed = true;
    p.userFolderLock = UserFolderLock::take(p.dataFolder, runtime().userFolderPath(),
                                            [this](const std::string& note) { tell(note); });
  }
  p.started = true;
  SPInterfaceMessage message{};
  send(kSPInterfaceCaller, kSPStartupSelector, &message.d);
  notifiers().notify(kAIApplicationStartedNotifier);
}

void Host::quit() {
  Impl& p = *impl_;
  if (!p.started) return recordProblem("quit while no plug-in runs");
  // Unloading would pull the module's code from under the message still running.
  if (inMessage()) return recordProblem("quit from inside a message to the plug-in");
  // Shutdown runs start's steps in reverse: the notifier first, then the shutdown message, and
  // unload only after the plug-in has returned from it.
  notifiers().notify(kAIApplicationShutdownNotifier);
  SPInterfaceMessage message{};
  send(kSPInterfaceCaller, kSPShutdownSelector, &message.d);
  p.started = false;
  unload();
}

bool Host::started() const { return impl_->started; }

// Fills the message header with this instance's reference, globals and basic suite, then calls the
// entry with the depth raised. Afterwards it checks held references and takes back changed
// globals; a non-zero result is recorded as a problem and also returned.
SPErr Host::send(const char* caller, const char* selector, SPMessageData* message) {
  Impl& p = *impl_;
  const std::string what = std::string("\"") + caller + "\"/\"" + selector + "\"";
  // With no entry nothing is sent, and the caller gets a bad-parameter error.
  if (!p.entry) {
    recordProblem("message " + what + " with no plug-in loaded");
    return kSPBadParameterError;
  }
  message->SPCheck = kSPValidMessageCheck;
  message->self = p.ref;
  message->globals = p.globals;
  message->basic = suites().basicSuite();
  void* const globalsBefore = p.globals;
  // The guard lowers the depth when the scope ends, even if the entry throws, so inMessage()
  // cannot stay stuck on.
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  };
  SPErr result;
  {
    Depth depth(p.messageDepth);
    result = p.entry(caller, selector, message);
  }
  // Dictionary and array references must not outlive the message that obtained them.
  documents().checkHeldReferences();
  // A nested message may have changed them meanwhile; only this message's own change counts.
  if (message->globals != globalsBefore) p.globals = message->globals;
  if (result != kSPNoError)
    recordProblem(p.entryName + " returned " + std::to_string(result) + " for " + what);
  return result;
}

bool Host::inMessage() const { return impl_->messageDepth > 0; }
SPPluginRef Host::pluginRef() const { return impl_->ref; }
bool Host::onMainThread() const { return std::this_thread::get_id() == impl_->mainThread; }
bool Host::loaded() const { return impl_->entry != nullptr; }
std::string Host::modulePath() const { return impl_->modulePath; }
const HostOptions& Host::options() const { return impl_->options; }

std::string Host::dataFolder() const {
  std::error_code ignored;
  // Recreates the folder, ignoring errors, on each call, so a folder removed while the host runs
  // comes back before it is used.
  std::filesystem::create_directories(impl_->dataFolder, ignored);
  return impl_->dataFolder;
}

SuiteRegistry& Host::suites() { return *impl_->suites; }
Clock& Host::clock() { return *impl_->clock; }
Menus& Host::menus() { return *impl_->menus; }
Notifiers& Host::notifiers() { return *impl_->notifiers; }
Timers& Host::timers() { return *impl_->timers; }
AppPreferences& Host::appPreferences() { return *impl_->appPreferences; }
Runtime& Host::runtime() { return *impl_->runtime; }
Alerts& Host::alerts() { return *impl_->alerts; }
Transcript& Host::transcript() { return *impl_->transcript; }
Windows& Host::windows() { return *impl_->windows; }
Documents& Host::documents() { return *impl_->documents; }
HeldSuites& Host::heldSuites() { return *impl_->heldSuites; }
const SuiteRegistry& Host::suites() const { return *impl_->suites; }
const Clock& Host::clock() const { return *impl_->clock; }
const Menus& Host::menus() const { return *impl_->menus; }
const Notifiers& Host::notifiers() const { return *impl_->notifiers; }
const Timers& Host::timers() const { return *impl_->timers; }
const AppPreferences& Host::appPreferences() const { return *impl_->appPreferences; }
const Runtime& Host::runtime() const { return *impl_->runtime; }
const Alerts& Host::alerts() const { return *impl_->alerts; }
const Transcript& Host::transcript() const { return *impl_->transcript; }
const Windows& Host::windows() const { return *impl_->windows; }
const Documents& Host::documents() const { return *impl_->documents; }

const std::vector<std::string>& Host::problems() const { return impl_->problems; }

// The same misuse repeated (a timer using a released suite every period) is one problem.
void Host::recordProblem(const std::string& problem) {
  // The mutex guards only the problem list; the search makes each distinct text appear once, in
  // the order first seen.
  std::lock_guard<std::mutex> lock(impl_->problemsMutex);
  auto& problems = impl_->problems;
  if (std::find(problems.begin(), problems.end(), problem) == problems.end()) problems.push_back(problem);
}

void Host::tell(const std::string& note) {
  impl_->notes.push_back(note);
  // The note is kept either way; with a stream set it is also written there as one line prefixed
  // "aihost: ".
  if (impl_->notesOut) *impl_->notesOut << "aihost: " << Transcript::oneLine(note) << std::endl;
}

const std::vector<std::string>& Host::notes() const { return impl_->notes; }
void Host::tellTo(std::ostream* out) { impl_->notesOut = out; }

Host* Host::current() { return gCurrentHost.load(); }

Host* Host::forSuite(const char* suiteName) {
  Host* host = current();
  // A call to a suite the registry does not report as acquired is recorded, but the host is still
  // returned and the call goes ahead.
  if (host && !host->suites().isAcquiredConstant(suiteName))
    host->recordProblem(std::string(suiteName) + " called while the plug-in holds no acquisition of it");
  return host;
}

// Everything of the plug-in instance goes; the menus stay as it left them, as a host's menus do.
void Host::unload() {
  Impl& p = *impl_;
  // Per-plug-in registrations go first. Leaked suite acquisitions and undisposed handles are then
  // reported, and only after that is the module closed.
  notifiers().forgetPlugin();
  timers().forgetPlugin();
  clock().reset();
  windows().reset();
  for (const auto& leaked : suites().forgetAcquisitions())
    recordProblem("suite \"" + leaked.first.first + "\" version " + std::to_string(leaked.first.second) +
                  " still acquired after shutdown (" + std::to_string(leaked.second) + " time(s))");
  if (size_t handles = heldSuites().forgetHandles())
    recordProblem(std::to_string(handles) + " memory handle(s) not disposed of after shutdown");
  // A module opened by path is closed and its instance forgotten; lastModulePath stays, so reload
  // can open it again.
  if (p.library) {
    dlclose(p.library);
    p.library = nullptr;
    p.entry = nullptr;
    p.ref = nullptr;
    p.globals = nullptr;
    p.modulePath.clear();
    p.propertyName.clear();
    p.name.clear();
  } else if (p.entry) {
    // An entry linked into the process stays; a later start makes a new instance of it.
    p.newInstance();
  }
}

}  // namespace aihost
