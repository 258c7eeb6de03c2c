// An in-process plug-in for the host's own tests: it records every message it gets and lets the test
// act inside any of them through the suites, as a real plug-in would. One at a time per process.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "AIMessages.h"
#include "FixtureResourceTable.h"
#include "TempFolder.h"
#include "aihost/Host.h"

namespace typecove_test {

class HostFixturePlugin {
 public:
  // call is "caller/selector", with ": type" added for a notification.
  using Handler = std::function<void(const std::string& call, SPMessageData* message)>;

  HostFixturePlugin() { active() = this; }
  ~HostFixturePlugin() { active() = nullptr; }
  HostFixturePlugin(const HostFixturePlugin&) = delete;
  HostFixturePlugin& operator=(const HostFixturePlugin&) = delete;

  void loadInto(aihost::Host& host) const {
    static constexpr FixtureResourceTable kResources = fixtureResourceTable(kTCPiPLKindPlugin, kTCPiPLInterfaceVersion);
    host.loadEntry(&entry, bytesOf(kResources), sizeof kResources);
  }

  // Acquires a suite through the basic suite of the last message; null when refused.
  template <class Suite>
  const Suite* acquire(const char* name, int32_t version) const {
    const void* suite = nullptr;
    return basic && basic->AcquireSuite(name, version, &suite) == kSPNoError ? static_cast<const Suite*>(suite)
                                                                             : nullptr;
  }
  void release(const char* name, int32_t version) const { basic->ReleaseSuite(name, version); }

  // Every message so far.
  std::vector<std::string> calls;
  // Runs inside every message, after it was recorded.
  Handler onMessage;
  // From the last message.
  const SPBasicSuite* basic = nullptr;
  SPPluginRef self = nullptr;
  // The last menu, notifier and timer messages' handles.
  AIMenuItemHandle lastMenuItem = nullptr;
  AINotifierHandle lastNotifier = nullptr;
  AITimerHandle lastTimer = nullptr;

 private:
  static HostFixturePlugin*& active() {
    static HostFixturePlugin* plugin = nullptr;
    return plugin;
  }

  static SPErr entry(const char* caller, const char* selector, void* message) {
    HostFixturePlugin* plugin = active();
    if (!plugin) return kSPBadParameterError;
    auto* data = static_cast<SPMessageData*>(message);
    std::string call = std::string(caller) + "/" + selector;
    if (call == kCallerAINotify "/" kSelectorAINotify) {
      auto* notification = static_cast<AINotifierMessage*>(message);
      call += std::string(": ") + notification->type;
      plugin->lastNotifier = notification->notifier;
    } else if (std::string(caller) == kCallerAIMenu) {
      plugin->lastMenuItem = static_cast<AIMenuMessage*>(message)->menuItem;
    } else if (call == kCallerAITimer "/" kSelectorAIGoTimer) {
      plugin->lastTimer = static_cast<AITimerMessage*>(message)->timer;
    }
    plugin->basic = data->basic;
    plugin->self = data->self;
    plugin->calls.push_back(call);
    if (plugin->onMessage) plugin->onMessage(call, data);
    return kSPNoError;
  }
};

// Host options for a test: its own data folder and a fixed clock start.
inline aihost::HostOptions hostOptions(const TempFolder& home) {
  aihost::HostOptions options;
  options.home = home.path();
  options.startTime = 1700000000;
  return options;
}

}  // namespace typecove_test
