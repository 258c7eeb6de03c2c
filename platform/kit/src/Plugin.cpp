/*
 * Owns the single kit Plugin object reached through instance(), and lets the plug-in set its name
 * and lifecycle callbacks. The constructor builds the plug-in's Dispatcher from the plug-in object
 * and its host ref. createPluginInstance names the object as the host knows the plug-in and
 * records the calling thread. deletePluginInstance first stops transfers, then clears the instance
 * pointer before deleting the object, so code running during destruction finds no instance. It
 * then forgets pending one-shots and gives back the suites.
 */
#include "hdicore/Plugin.h"

#include "HostSuites.h"
#include "PluginState.h"
#include "SPPlugins.h"

namespace hdi {
namespace core {

namespace {

Plugin* gInstance = nullptr;

const SPPluginsSuite* pluginsSuite() {
  return internal::suite<SPPluginsSuite>(kSPPluginsSuite, kSPPluginsSuiteVersion);
}

// Yields an empty name on a null ref, a missing suite or call, a host error, or a null result.
std::string hostPluginName(SPPluginRef ref) {
  const SPPluginsSuite* plugins = pluginsSuite();
  const char* name = nullptr;
  if (!ref || !plugins || !plugins->GetPluginName || plugins->GetPluginName(ref, &name) != kSPNoError || !name) return "";
  return name;
}

// Each setter keeps its own clone, replacing any earlier callback in that slot.
void keepCopy(std::unique_ptr<Callback>& slot, const Callback& callback) { slot.reset(callback.clone()); }

}  // namespace

Plugin* Plugin::instance() { return gInstance; }

Plugin::Plugin(SPPluginRef ref) : state_(new State) {
  state_->ref = ref;
  state_->dispatcher.reset(new Dispatcher(*this, ref));
}

Plugin::~Plugin() = default;

std::string Plugin::name() const { return state_->name; }

// The name is stored even when the host suite cannot be reached.
void Plugin::setName(const std::string& name) {
  state_->name = name;
  const SPPluginsSuite* plugins = pluginsSuite();
  if (plugins && plugins->SetPluginName) plugins->SetPluginName(state_->ref, name.c_str());
}

void Plugin::setStartupCallback(const Callback& callback) { keepCopy(state_->startup, callback); }
void Plugin::setPostStartupCallback(const Callback& callback) { keepCopy(state_->postStartup, callback); }
void Plugin::setPreShutdownCallback(const Callback& callback) { keepCopy(state_->preShutdown, callback); }
void Plugin::setShutdownCallback(const Callback& callback) { keepCopy(state_->shutdown, callback); }
void Plugin::setMenuUpdateCallback(const Callback& callback) { keepCopy(state_->menuUpdate, callback); }

Dispatcher* Plugin::dispatcher() const { return state_->dispatcher.get(); }

SPPluginRef Plugin::pluginRef() const { return state_->ref; }

namespace internal {

Plugin* createPluginInstance(SPPluginRef ref) {
  const std::string name = hostPluginName(ref);
  std::unique_ptr<Plugin> plugin(new Plugin(ref));
  plugin->state().name = name;
  plugin->state().mainThread = std::this_thread::get_id();
  // The global is set only after the object is fully prepared.
  gInstance = plugin.release();
  return gInstance;
}

void deletePluginInstance() {
  stopInternetTransfers();
  Plugin* plugin = gInstance;
  gInstance = nullptr;
  delete plugin;
  forgetPendingOneShots();
  releaseAllSuites();
}

}  // namespace internal

}  // namespace core
}  // namespace hdi
