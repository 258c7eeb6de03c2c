// The kit's plug-in object and the two hooks every plug-in built on the kit supplies.
#pragma once

#include <memory>
#include <string>

#include "SPBasic.h"
#include "hdicore/Callback.h"

namespace hdi {
namespace core {

class Dispatcher;

class Plugin {
 public:
  // The one kit plug-in object; null before the first startup message and after shutdown.
  static Plugin* instance();

  // The name the host knows the plug-in by.
  std::string name() const;
  void setName(const std::string& name);

  // Lifecycle callbacks; a later call replaces the earlier callback. The kit keeps a copy.
  void setStartupCallback(const Callback& callback);      // "SP Interface"/"Startup", after the kit's work
  void setPostStartupCallback(const Callback& callback);  // "AI Application Started Notifier", after the kit's work
  void setPreShutdownCallback(const Callback& callback);  // "AI Application Shutdown Notifier", before the kit's work
  void setShutdownCallback(const Callback& callback);     // "SP Interface"/"Shutdown", before the kit's work
  // Run whenever the host asks the plug-in to update its menus.
  void setMenuUpdateCallback(const Callback& callback);

  // The message dispatcher that notifiers and timers register with; null once disposed at shutdown.
  Dispatcher* dispatcher() const;

  // The host's handle on this plug-in.
  SPPluginRef pluginRef() const;

  struct State;
  explicit Plugin(SPPluginRef ref);
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  State& state() const { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

namespace hooks {
// Supplied by the plug-in. Called once by the entry routine right after the kit created its plug-in
// object; false is a general plug-in error that the kit only notes and goes on.
bool createPlugin(Plugin* corePlugin);
// Supplied by the plug-in. Called at shutdown after the kit disposed of its dispatcher.
void destroyPlugin(Plugin* corePlugin);
}  // namespace hooks

}  // namespace core
}  // namespace hdi
