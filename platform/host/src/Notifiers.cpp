/*
 * Keeps the plug-in's notifier subscriptions and serves the two-function AI Notifier suite over
 * them. The suite's C functions reach this host's Notifiers through onHost. add records a
 * subscription and returns its address as the handle, and notify sends one kSelectorAINotify
 * message for each live subscription of the given type. Ended subscriptions are marked removed
 * rather than erased, so handles stay distinct and a second removal can be reported.
 */
#include "aihost/Notifiers.h"

#include "AINotifier.h"
#include "SuiteCall.h"
#include "aihost/Host.h"
#include "aihost/SuiteRegistry.h"

namespace aihost {

namespace {

AIErr addNotifier(SPPluginRef self, const char* name, const char* type, AINotifierHandle* notifier) {
  return onHost(kAINotifierSuite, [&](Host& host) { return host.notifiers().add(self, name, type, notifier); });
}

AIErr removeNotifier(AINotifierHandle notifier) {
  return onHost(kAINotifierSuite, [&](Host& host) { return host.notifiers().remove(notifier); });
}

const AINotifierSuite kNotifierSuite = {&addNotifier, &removeNotifier};

template <class Subscription>
AINotifierHandle handleOf(Subscription* subscription) {
  return reinterpret_cast<AINotifierHandle>(subscription);
}

}  // namespace

Notifiers::Notifiers(Host& host) : host_(host) {}

Notifiers::~Notifiers() = default;

void Notifiers::installSuites() { host_.suites().add(kAINotifierSuite, kAINotifierSuiteVersion, &kNotifierSuite); }

void Notifiers::notify(const std::string& type) {
  // The count is taken first, so subscriptions a plug-in adds during a send are not notified in
  // this round. Indexing rather than iterating keeps the loop valid when add grows the vector, and
  // each Subscription lives in its own allocation, so the reference stays put.
  const size_t count = subscriptions_.size();
  for (size_t index = 0; index < count; ++index) {
    Subscription& subscription = *subscriptions_[index];
    if (subscription.removed || subscription.type != type) continue;
    AINotifierMessage message{};
    message.notifier = handleOf(&subscription);
    message.type = subscription.type.c_str();
    host_.send(kCallerAINotify, kSelectorAINotify, &message.d);
  }
}

int Notifiers::subscriberCount(const std::string& type) const {
  int count = 0;
  for (const auto& subscription : subscriptions_)
    if (!subscription->removed && subscription->type == type) ++count;
  return count;
}

std::vector<std::string> Notifiers::describe() const {
  std::vector<std::string> lines;
  for (const auto& subscription : subscriptions_)
    if (!subscription->removed) lines.push_back(subscription->name + ": " + subscription->type);
  return lines;
}

// Ends every subscription at once without erasing any, so notify, subscriberCount and describe
// skip them all afterwards.
void Notifiers::forgetPlugin() {
  for (const auto& subscription : subscriptions_) subscription->removed = true;
}

AIErr Notifiers::add(SPPluginRef self, const char* name, const char* type, AINotifierHandle* notifier) {
  if (!type || !notifier) return kSPBadParameterError;
  *notifier = nullptr;
  if (!self || self != host_.pluginRef()) {
    host_.recordProblem(std::string("AI Notifier Suite: AddNotifier for \"") + type +
                        "\" with a plug-in reference that is not self");
    return kSPBadParameterError;
  }
  // The handle is the Subscription's heap address, which stays fixed because the vector holds
  // unique pointers.
  subscriptions_.push_back(std::make_unique<Subscription>());
  subscriptions_.back()->name = name ? name : "";
  subscriptions_.back()->type = type;
  *notifier = handleOf(subscriptions_.back().get());
  return kSPNoError;
}

AIErr Notifiers::remove(AINotifierHandle notifier) {
  for (const auto& subscription : subscriptions_) {
    if (handleOf(subscription.get()) != notifier) continue;
    if (subscription->removed) {
      host_.recordProblem("AI Notifier Suite: RemoveNotifier on the ended subscription \"" + subscription->name +
                          "\" to \"" + subscription->type + "\"");
      return kSPBadParameterError;
    }
    subscription->removed = true;
    return kSPNoError;
  }
  // A null handle yields "RemoveNotifier on no subscription"; any other unmatched handle yields
  // "on an unknown subscription".
  host_.recordProblem(std::string("AI Notifier Suite: RemoveNotifier on ") + (notifier ? "an unknown" : "no") +
                      " subscription");
  return kSPBadParameterError;
}

}  // namespace aihost
