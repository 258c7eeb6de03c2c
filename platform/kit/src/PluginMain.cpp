#include "hdicore/PluginMain.h"

#include <cstring>

#include "AIMessages.h"
#include "HostSuites.h"
#include "PluginState.h"

const SPBasicSuite* gBasicSuite = nullptr;

namespace hdi {
namespace core {

namespace {

bool equal(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

void startup(const SPMessageData& message) {
  Plugin* plugin = Plugin::instance();
  if (!plugin) {
    plugin = internal::createPluginInstance(message.self);
    // A false result is a general plug-in error that the kit only notes; it goes on.
    hooks::createPlugin(plugin);
  }
  if (plugin->dispatcher()) plugin->dispatcher()->subscribeApplicationNotifiers();
  internal::runCallback(plugin->state().startup);
}

void shutdown(Plugin& plugin) {
  internal::runCallback(plugin.state().shutdown);
  plugin.state().dispatcher.reset();
  hooks::destroyPlugin(&plugin);
  internal::deletePluginInstance();
}

void handleMessage(const char* caller, const char* selector, void* message) {
  if (!message) return;
  const SPMessageData& data = *static_cast<SPMessageData*>(message);
  gBasicSuite = data.basic;
  internal::setBasicSuite(data.basic);

  if (equal(caller, kSPInterfaceCaller)) {
    if (equal(selector, kSPStartupSelector)) {
      startup(data);
    } else if (equal(selector, kSPShutdownSelector) && Plugin::instance()) {
      shutdown(*Plugin::instance());
    }
    return;
  }
  Plugin* plugin = Plugin::instance();
  if (!plugin || equal(caller, kSPAccessCaller)) return;

  if (equal(caller, kCallerAINotify)) {
    const char* type = static_cast<AINotifierMessage*>(message)->type;
    if (type && equal(type, kAIApplicationStartedNotifier)) {
      internal::runCallback(plugin->state().postStartup);
      return;
    }
    if (type && equal(type, kAIApplicationShutdownNotifier)) {
      internal::runCallback(plugin->state().preShutdown);
      return;
    }
  }
  if (plugin->dispatcher()) plugin->dispatcher()->dispatch(caller, selector, message);
}

}  // namespace

}  // namespace core
}  // namespace hdi

// Every message returns 0: failures, and exceptions from the kit or from a callback, end the handling
// of the message without a word to the host.
extern "C" SPErr PluginMain(const char* caller, const char* selector, void* message) {
  if (!caller || !selector) return kSPNoError;
  try {
    hdi::core::handleMessage(caller, selector, message);
  } catch (...) {
  }
  return kSPNoError;
}
