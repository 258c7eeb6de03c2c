// The kit's message dispatcher: the notifiers, timers and menu items registered for the plug-in, and
// the routing of the host's menu, notifier and timer messages to their callbacks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "AIDocumentList.h"
#include "AIMessages.h"
#include "hdicore/Callback.h"

namespace hdi {
namespace core {

class Plugin;

class Dispatcher {
 public:
  Dispatcher(Plugin& plugin, SPPluginRef ref);
  // Removes every notifier and timer still registered from the host.
  ~Dispatcher();
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // The kit's own subscriptions to the application started and shutdown notifications; once.
  void subscribeApplicationNotifiers();

  // Null when the host refused the subscription.
  AINotifierHandle addNotifier(const std::string& type, std::shared_ptr<Callback> callback);
  bool removeNotifier(AINotifierHandle notifier);

  // One timer per name.
  bool addTimer(const std::string& name, int32_t periodTicks, std::shared_ptr<Callback> callback);
  bool removeTimer(const std::string& name);

  // Menu items do not keep their callbacks alive: an item whose handles are all gone does nothing.
  void addMenuItem(AIMenuItemHandle item, std::weak_ptr<Callback> callback);
  void forgetMenuItem(AIMenuItemHandle item);

  // "AI Menu", "AI Notifier" and "AI Timer" messages.
  void dispatch(const char* caller, const char* selector, void* message);

 private:
  struct NotifierEntry {
    std::string type;
    std::shared_ptr<Callback> callback;  // null for the kit's own subscriptions
    // The document that was current when a document-changed notification was last passed on here.
    AIDocumentHandle lastChangedDocument = nullptr;
  };
  struct TimerEntry {
    std::string name;
    std::shared_ptr<Callback> callback;
  };

  void notify(const AINotifierMessage& message);
  bool passesDocumentFilter(const std::string& type, NotifierEntry& entry);

  Plugin& plugin_;
  SPPluginRef ref_;
  bool applicationNotifiersSubscribed_ = false;
  std::map<AINotifierHandle, NotifierEntry> notifiers_;
  std::map<AITimerHandle, TimerEntry> timers_;
  std::map<AIMenuItemHandle, std::weak_ptr<Callback>> menuItems_;
};

}  // namespace core
}  // namespace hdi
