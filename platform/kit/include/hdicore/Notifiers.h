// Notifiers, timers and one-shot callbacks, all delivered on the main thread.
#pragma once

#include <memory>
#include <string>

#include "hdicore/Callback.h"

namespace hdi {
namespace core {

class Dispatcher;

// The kit's codes for host notifications.
enum NotifierType {
  UnknownNotifierType = 0,
  DocumentChangedNotifierType = 190,
  DocumentClosedNotifierType = 210,
  DocumentOpenedNotifierType = 220,
  DocumentNewNotifierType = 230,
  ApplicationStartedNotifierType = 1000,
  ApplicationShutdownNotifierType = 1010,
  BeforeSaveNotifierType = 1060,
  AfterSaveNotifierType = 1070,
  BeforeSaveAsNotifierType = 1080,
  AfterSaveAsNotifierType = 1090,
  BeforeSaveACopyAsNotifierType = 1100
};

// The host's notifier type string of a kit code; "" for an unknown code.
const char* notifierTypeName(NotifierType type);

class Notifier {
 public:
  Notifier();
  Notifier(NotifierType type, const Callback& callback);
  bool isEmpty() const;
  NotifierType type() const;

  struct State;
  std::shared_ptr<State> state() const { return state_; }

 private:
  std::shared_ptr<State> state_;
};

// Subscribes the notifier; its callback runs for each notification the kit passes on.
bool registerNotifier(Dispatcher* dispatcher, const Notifier& notifier);
// Ends the subscription; no further calls.
bool unregisterNotifier(Dispatcher* dispatcher, const Notifier& notifier);

class Timer {
 public:
  Timer();
  // The host period is periodSeconds * 60 ticks, rounded.
  Timer(const std::string& name, double periodSeconds, const Callback& callback);
  bool isEmpty() const;
  std::string name() const;
  double period() const;

  struct State;
  std::shared_ptr<State> state() const { return state_; }

 private:
  std::shared_ptr<State> state_;
};

// The kit keeps its own copy; the callback runs every period until the dispatcher is disposed.
bool registerTimer(Dispatcher* dispatcher, const Timer& timer);
bool unregisterTimer(Dispatcher* dispatcher, const Timer& timer);

// Runs a copy of callback once on the main thread after delaySeconds of host time.
void callAfterDelay(const Callback& callback, double delaySeconds);

}  // namespace core
}  // namespace hdi
