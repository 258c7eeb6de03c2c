// What the kit keeps for its plug-in object, and the entry routine's hold on that object's life.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "Dispatcher.h"
#include "hdicore/Callback.h"
#include "hdicore/Plugin.h"

namespace hdi {
namespace core {

struct Plugin::State {
  SPPluginRef ref = nullptr;
  std::string name;
  std::thread::id mainThread;
  std::unique_ptr<Callback> startup;
  std::unique_ptr<Callback> postStartup;
  std::unique_ptr<Callback> preShutdown;
  std::unique_ptr<Callback> shutdown;
  std::unique_ptr<Callback> menuUpdate;
  // Null once disposed of at shutdown.
  std::unique_ptr<Dispatcher> dispatcher;
};

namespace internal {

// Makes the one kit plug-in object for ref, named as the host knows the plug-in, with the calling
// thread as its main thread.
Plugin* createPluginInstance(SPPluginRef ref);
// Deletes the kit plug-in object and gives back every suite the kit holds.
void deletePluginInstance();

inline void runCallback(const std::unique_ptr<Callback>& callback) {
  if (callback) callback->execute();
}

// Forgets the one-shots still waiting; the host may still call them, they then do nothing.
void forgetPendingOneShots();

// Cancels every HTTP transfer and waits for its worker; no callback of theirs runs after this.
void stopInternetTransfers();

}  // namespace internal
}  // namespace core
}  // namespace hdi
