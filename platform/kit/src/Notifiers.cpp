/*
 * Maps notifier kinds to the host's notifier names, registers notifiers and timers with the
 * plug-in's Dispatcher, and schedules one-shot delayed calls through the host system suite.
 * Notifier and Timer are handles over a shared State, so copies of one handle share its callback
 * and, for notifiers, its registration handle. Registering needs a dispatcher and a live
 * Plugin::instance(). One-shots wait in a map keyed by a counter, and that key is what the host
 * gets as callback data. runOneShot takes its entry out before running it, and
 * forgetPendingOneShots empties the map at teardown.
 */
#include "hdicore/Notifiers.h"

#include <cmath>
#include <cstdint>
#include <map>

#include "AIMessages.h"
#include "HostSuites.h"
#include "PluginState.h"

namespace hdi {
namespace core {

struct Notifier::State {
  NotifierType type = UnknownNotifierType;
  std::shared_ptr<Callback> callback;
  // Set by registerNotifier and cleared by unregisterNotifier; while non-null, a second
  // registration of any copy is refused.
  AINotifierHandle handle = nullptr;  // while registered
};

struct Timer::State {
  std::string name;
  double period = 0;
  std::shared_ptr<Callback> callback;
};

// Any value not listed, including UnknownNotifierType, leaves the switch and yields the empty
// name.
const char* notifierTypeName(NotifierType type) {
  switch (type) {
    case DocumentChangedNotifierType:
      return kAIDocumentChangedNotifier;
    case DocumentClosedNotifierType:
      return kAIDocumentClosedNotifier;
    case DocumentOpenedNotifierType:
      return kAIDocumentOpenedNotifier;
    case DocumentNewNotifierType:
      return kAIDocumentNewNotifier;
    case ApplicationStartedNotifierType:
      return kAIApplicationStartedNotifier;
    case ApplicationShutdownNotifierType:
      return kAIApplicationShutdownNotifier;
    case BeforeSaveNotifierType:
      return kAIBeforeSaveNotifier;
    case AfterSaveNotifierType:
      return kAIAfterSaveNotifier;
    case BeforeSaveAsNotifierType:
      return kAIBeforeSaveAsNotifier;
    case AfterSaveAsNotifierType:
      return kAIAfterSaveAsNotifier;
    case BeforeSaveACopyAsNotifierType:
      return kAIBeforeSaveACopyAsNotifier;
    case UnknownNotifierType:
      break;
  }
  return "";
}

Notifier::Notifier() = default;

// The callback is cloned, so later changes to the caller's object do not reach the notifier.
Notifier::Notifier(NotifierType type, const Callback& callback) : state_(std::make_shared<State>()) {
  state_->type = type;
  state_->callback.reset(callback.clone());
}

bool Notifier::isEmpty() const { return !state_; }

NotifierType Notifier::type() const { return state_ ? state_->type : UnknownNotifierType; }

bool registerNotifier(Dispatcher* dispatcher, const Notifier& notifier) {
  const auto state = notifier.state();
  if (!dispatcher || !state || state->handle || !Plugin::instance()) return false;
  // The handle the dispatcher returns is the registration record; null means the add failed and
  // the notifier stays unregistered.
  state->handle = dispatcher->addNotifier(notifierTypeName(state->type), state->callback);
  return state->handle != nullptr;
}

bool unregisterNotifier(Dispatcher* dispatcher, const Notifier& notifier) {
  const auto state = notifier.state();
  if (!dispatcher || !state || !state->handle) return false;
  const AINotifierHandle handle = state->handle;
  // The handle is cleared before removal, so the notifier counts as unregistered and can be
  // registered again even when removeNotifier fails.
  state->handle = nullptr;
  return dispatcher->removeNotifier(handle);
}

Timer::Timer() = default;

Timer::Timer(const std::string& name, double periodSeconds, const Callback& callback)
    : state_(std::make_shared<State>()) {
  state_->name = name;
  state_->period = periodSeconds;
  state_->callback.reset(callback.clone());
}

bool Timer::isEmpty() const { return !state_; }

std::string Timer::name() const { return state_ ? state_->name : std::string(); }

double Timer::period() const { return state_ ? state_->period : 0.0; }

bool registerTimer(Dispatcher* dispatcher, const Timer& timer) {
  const auto state = timer.state();
  if (!dispatcher || !state || !Plugin::instance()) return false;
  // Seconds become ticks at 60 per second, rounded: 0.5 s gives 30 ticks, while 0.005 s gives 0.3,
  // which rounds to 0 and is refused below. A NaN period fails both comparisons and is refused
  // too.
  const double ticks = std::round(state->period * 60.0);
  if (!(ticks >= 1.0 && ticks <= INT32_MAX)) return false;
  // The dispatcher runs a copy of its own, whatever becomes of the caller's timer.
  std::shared_ptr<Callback> copy(state->callback->clone());
  return dispatcher->addTimer(state->name, static_cast<int32_t>(ticks), copy);
}

bool unregisterTimer(Dispatcher* dispatcher, const Timer& timer) {
  // Removal goes by name alone, so it removes whatever timer the dispatcher holds under that name.
  return dispatcher && !timer.isEmpty() && dispatcher->removeTimer(timer.name());
}

// One-shots wait under a number of their own rather than a pointer, so that a call the host makes
// after the kit forgot them (a new run, a late delivery) finds nothing instead of freed memory.
namespace {

// A function-local static, built on first use.
std::map<uintptr_t, std::unique_ptr<Callback>>& pendingOneShots() {
  static std::map<uintptr_t, std::unique_ptr<Callback>> pending;
  return pending;
}

// Numbering starts at 1, so no one-shot is ever passed to the host as a null data pointer.
uintptr_t gNextOneShot = 1;

void runOneShot(void* data) {
  auto& pending = pendingOneShots();
  auto found = pending.find(reinterpret_cast<uintptr_t>(data));
  if (found == pending.end()) return;
  // The entry is taken out before the callback runs, so each number runs at most once and the
  // callback may schedule further one-shots without disturbing this lookup.
  std::unique_ptr<Callback> callback = std::move(found->second);
  pending.erase(found);
  // After the plug-in object is gone, a late call only discards the callback.
  if (!Plugin::instance()) return;
  try {
    callback->execute();
  } catch (...) {
  }
}

}  // namespace

void callAfterDelay(const Callback& callback, double delaySeconds) {
  const TCSystemSuite* system = internal::pluginSuite<TCSystemSuite>(kTCSystemSuite, kTCSystemSuiteVersion);
  if (!system || !system->CallAfterDelay) return;
  // The number is stored before the host is asked, so a call that arrives immediately still finds
  // its callback.
  const uintptr_t id = gNextOneShot++;
  pendingOneShots()[id].reset(callback.clone());
  // On refusal the entry is dropped at once. Without a system suite nothing is stored and the
  // callback never runs.
  if (system->CallAfterDelay(delaySeconds, &runOneShot, reinterpret_cast<void*>(id)) != kSPNoError) {
    pendingOneShots().erase(id);
  }
}

namespace internal {

// Later host calls carrying old numbers then find nothing in runOneShot.
void forgetPendingOneShots() { pendingOneShots().clear(); }

}  // namespace internal

}  // namespace core
}  // namespace hdi
