// Notifier subscriptions of the plug-in and the delivery of notifications to them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AIMessages.h"

namespace aihost {

class Host;

class Notifiers {
 public:
  explicit Notifiers(Host& host);
  ~Notifiers();
  void installSuites();

  // "AI Notifier"/"AI Notify" to every live subscription of type, in the order they were made.
  // A subscription made while it runs waits for the next notification; one ended gets none.
  void notify(const std::string& type);
  // Live subscriptions to type.
  int subscriberCount(const std::string& type) const;
  // "name: type" of every live subscription.
  std::vector<std::string> describe() const;
  // Ends every subscription (the plug-in was unloaded).
  void forgetPlugin();

  // The notifier suite's work.
  AIErr add(SPPluginRef self, const char* name, const char* type, AINotifierHandle* notifier);
  AIErr remove(AINotifierHandle notifier);

 private:
  struct Subscription {
    std::string name;
    std::string type;
    bool removed = false;
  };

  Host& host_;
  std::vector<std::unique_ptr<Subscription>> subscriptions_;  // removed ones stay, marked
};

}  // namespace aihost
