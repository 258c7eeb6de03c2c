/*
 * Routes the host's menu, notifier and timer messages to callbacks kept in three maps keyed by
 * host handles. A notifier or timer is recorded only after the host accepts it, and removal erases
 * the record before asking the host to drop it. Menu items hold weak references, so dispatch locks
 * them first and skips any that have expired. Document notifications go through a filter that
 * drops them when no document is current and drops repeated document-changed messages for the same
 * document. The destructor unregisters whatever notifiers and timers are left.
 */
#include "Dispatcher.h"

#include <cstring>

#include "AINotifier.h"
#include "AITimer.h"
#include "HostSuites.h"
#include "PluginState.h"

namespace hdi {
namespace core {

namespace {

const AINotifierSuite* notifierSuite() {
  return internal::suite<AINotifierSuite>(kAINotifierSuite, kAINotifierSuiteVersion);
}

const AITimerSuite* timerSuite() { return internal::suite<AITimerSuite>(kAITimerSuite, kAITimerSuiteVersion); }

// Null when no document is open or the host has no document list.
AIDocumentHandle currentDocument() {
  const auto* documents = internal::suite<AIDocumentListSuite>(kAIDocumentListSuite, kAIDocumentListSuiteVersion);
  AIDocumentHandle document = nullptr;
  // A missing function or a host error reads the same as having no current document.
  if (!documents || !documents->GetCurrentDocument || documents->GetCurrentDocument(&document) != kSPNoError) {
    return nullptr;
  }
  return document;
}

// A null on either side compares unequal, so a null caller or selector matches no branch of
// dispatch.
bool equal(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace

Dispatcher::Dispatcher(Plugin& plugin, SPPluginRef ref) : plugin_(plugin), ref_(ref) {}

Dispatcher::~Dispatcher() {
  const AINotifierSuite* notifiers = notifierSuite();
  if (notifiers && notifiers->RemoveNotifier) {
    // Ignores the host's result. Menu items are not unregistered here.
    for (const auto& entry : notifiers_) notifiers->RemoveNotifier(entry.first);
  }
  const AITimerSuite* timers = timerSuite();
  if (timers && timers->RemoveTimer) {
    for (const auto& entry : timers_) timers->RemoveTimer(entry.first);
  }
}

void Dispatcher::subscribeApplicationNotifiers() {
  if (applicationNotifiersSubscribed_) return;
  // Set before subscribing, so a refused subscription is not retried.
  applicationNotifiersSubscribed_ = true;
  // Registered with null callbacks, which notify returns from early.
  addNotifier(kAIApplicationStartedNotifier, nullptr);
  addNotifier(kAIApplicationShutdownNotifier, nullptr);
}

AINotifierHandle Dispatcher::addNotifier(const std::string& type, std::shared_ptr<Callback> callback) {
  const AINotifierSuite* notifiers = notifierSuite();
  if (type.empty() || !notifiers || !notifiers->AddNotifier) return nullptr;
  AINotifierHandle handle = nullptr;
  // The type string serves as both the notifier's name and its notification type.
  if (notifiers->AddNotifier(ref_, type.c_str(), type.c_str(), &handle) != kSPNoError || !handle) return nullptr;
  // A handle that is already in the map has its entry replaced.
  notifiers_[handle] = NotifierEntry{type, std::move(callback)};
  return handle;
}

bool Dispatcher::removeNotifier(AINotifierHandle notifier) {
  auto found = notifiers_.find(notifier);
  if (found == notifiers_.end()) return false;
  // Erased before the host is asked, so even when removal fails on the host side the kit no longer
  // dispatches to this notifier.
  notifiers_.erase(found);
  const AINotifierSuite* notifiers = notifierSuite();
  return notifiers && notifiers->RemoveNotifier && notifiers->RemoveNotifier(notifier) == kSPNoError;
}

bool Dispatcher::addTimer(const std::string& name, int32_t periodTicks, std::shared_ptr<Callback> callback) {
  const AITimerSuite* timers = timerSuite();
  // Rejects periods below one tick. Names are kept unique by a linear scan of the timers.
  if (periodTicks < 1 || !timers || !timers->AddTimer) return false;
  for (const auto& entry : timers_) {
    if (entry.second.name == name) return false;
  }
  AITimerHandle handle = nullptr;
  if (timers->AddTimer(ref_, name.c_str(), periodTicks, &handle) != kSPNoError || !handle) return false;
  timers_[handle] = TimerEntry{name, std::move(callback)};
  return true;
}

bool Dispatcher::removeTimer(const std::string& name) {
  for (auto entry = timers_.begin(); entry != timers_.end(); ++entry) {
    if (entry->second.name != name) continue;
    // The handle is copied first because erase invalidates the iterator.
    const AITimerHandle handle = entry->first;
    timers_.erase(entry);
    const AITimerSuite* timers = timerSuite();
    return timers && timers->RemoveTimer && timers->RemoveTimer(handle) == kSPNoError;
  }
  return false;
}

void Dispatcher::addMenuItem(AIMenuItemHandle item, std::weak_ptr<Callback> callback) {
  if (item) menuItems_[item] = std::move(callback);
}

void Dispatcher::forgetMenuItem(AIMenuItemHandle item) { menuItems_.erase(item); }

void Dispatcher::dispatch(const char* caller, const char* selector, void* message) {
  // A null message is ignored for every caller.
  if (!message) return;
  if (equal(caller, kCallerAIMenu)) {
    if (equal(selector, kSelectorAIUpdateMenuItem)) {
      // The single update callback from the plug-in state runs whatever item the message names.
      internal::runCallback(plugin_.state().menuUpdate);
    } else if (equal(selector, kSelectorAIGoMenuItem)) {
      auto found = menuItems_.find(static_cast<AIMenuMessage*>(message)->menuItem);
      // Held here so that a callback that removes its own item still runs to its end.
      std::shared_ptr<Callback> callback = found == menuItems_.end() ? nullptr : found->second.lock();
      // An unknown or expired item does nothing.
      if (callback) callback->execute();
    }
  } else if (equal(caller, kCallerAINotify) && equal(selector, kSelectorAINotify)) {
    notify(*static_cast<AINotifierMessage*>(message));
  } else if (equal(caller, kCallerAITimer) && equal(selector, kSelectorAIGoTimer)) {
    auto found = timers_.find(static_cast<AITimerMessage*>(message)->timer);
    if (found == timers_.end()) return;
    // The copy keeps the callback alive even if it removes its own timer while running.
    std::shared_ptr<Callback> callback = found->second.callback;
    if (callback) callback->execute();
  }
}

void Dispatcher::notify(const AINotifierMessage& message) {
  auto found = notifiers_.find(message.notifier);
  if (found == notifiers_.end() || !found->second.callback) return;
  std::shared_ptr<Callback> callback = found->second.callback;
  // Prefers the type the message carries and falls back to the subscribed type when the message's
  // type is null.
  const std::string type = message.type ? std::string(message.type) : found->second.type;
  if (passesDocumentFilter(type, found->second)) callback->execute();
}

// The document notifications the plug-in cares about, passed on only when they concern a document:
// a close always (also of the last one), a save only with a current document, a change only when
// another document has become current. Each subscription remembers its own last document, since the
// host sends every subscription its own message for one notification.
bool Dispatcher::passesDocumentFilter(const std::string& type, NotifierEntry& entry) {
  const bool needsDocument =
      type == kAIBeforeSaveNotifier || type == kAIBeforeSaveAsNotifier || type == kAIDocumentChangedNotifier;
  if (!needsDocument) return true;
  const AIDocumentHandle document = currentDocument();
  if (!document) {
    // Clears every subscription, so after the last document closes the next document-changed
    // message passes even when the handle is the same as before.
    for (auto& subscription : notifiers_) subscription.second.lastChangedDocument = nullptr;
    return false;
  }
  if (type != kAIDocumentChangedNotifier) return true;
  // With two document-changed messages for the same current document, the first passes and is
  // recorded, and the second is dropped.
  if (document == entry.lastChangedDocument) return false;
  entry.lastChangedDocument = document;
  return true;
}

}  // namespace core
}  // namespace hdi
