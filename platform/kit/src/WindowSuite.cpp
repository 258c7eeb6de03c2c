#include "WindowSuite.h"

#include <map>

#include "HostSuites.h"
#include "WindowObjects.h"
#include "hdicore/Plugin.h"

namespace hdi {
namespace core {
namespace internal {

namespace {

// The kit objects behind host handles. They go with the module, so a leak check at unload stays
// meaningful; a kit object that a later static destructor frees finds them gone and has nothing to
// unregister.
struct Registries {
  std::map<TCWidgetRef, std::weak_ptr<Widget::State>> widgets;
  std::map<TCWindowRef, std::weak_ptr<WindowCore>> windows;
  ~Registries() { gone = true; }
  static bool gone;
};
bool Registries::gone = false;

// Null once destroyed at unload.
Registries* registries() {
  static Registries all;
  return Registries::gone ? nullptr : &all;
}

template <class Map>
auto findLive(const Map& map, typename Map::key_type ref) -> decltype(map.begin()->second.lock()) {
  auto found = map.find(ref);
  if (found == map.end()) return nullptr;
  return found->second.lock();
}

void runWidgetEvent(int32_t event, TCWidgetRef ref) {
  Registries* all = registries();
  auto widget = all ? findLive(all->widgets, ref) : nullptr;  // kept alive while its callback runs
  if (!widget) return;
  switch (event) {
    case kTCClickEvent: runCallback(widget->click); break;
    case kTCSecondClickEvent: runCallback(widget->secondClick); break;
    case kTCValueChangedEvent: runCallback(widget->valueChanged); break;
    case kTCValueChangingEvent: runCallback(widget->valueChanging); break;
    default: break;
  }
}

void runFlyoutEvent(const WindowCore& window, int32_t index) {
  auto flyout = window.flyout.state();
  if (!flyout || index < 0 || static_cast<size_t>(index) >= flyout->entries.size()) return;
  const std::string previous = flyout->selectedEntryID;
  flyout->selectedEntryID = flyout->entries[static_cast<size_t>(index)].id();
  runCallback(flyout->itemSelected);
  flyout->selectedEntryID = previous;
}

void runWindowEvent(int32_t event, TCWindowRef ref, int32_t index) {
  Registries* all = registries();
  auto window = all ? findLive(all->windows, ref) : nullptr;
  if (!window) return;
  switch (event) {
    case kTCFlyoutChosenEvent: runFlyoutEvent(*window, index); break;
    case kTCWindowResizedEvent: runCallback(window->resize); break;
    case kTCDefaultButtonEvent:
    case kTCCancelButtonEvent: {
      runCallback(event == kTCDefaultButtonEvent ? window->defaultButton : window->cancelButton);
      const TCWindowSuite* suite = windowSuite();
      window->endedByKit = true;
      if (suite && window->ref) suite->EndModal(window->ref);
      break;
    }
    default: break;
  }
}

// The trampoline the host calls: nothing may cross back into the host.
void onHostEvent(int32_t event, TCWindowRef window, TCWidgetRef widget, int32_t index, void*) noexcept {
  // Without the kit's plug-in object the objects that callbacks are bound to may be gone.
  if (!Plugin::instance()) return;
  try {
    if (widget) {
      runWidgetEvent(event, widget);
    } else {
      runWindowEvent(event, window, index);
    }
  } catch (...) {
  }
}

}  // namespace

const TCWindowSuite* windowSuite() {
  if (!Plugin::instance()) return nullptr;  // the kit is not initialised
  return suite<TCWindowSuite>(kTCWindowSuite, kTCWindowSuiteVersion);
}

const TCWindowSuite* heldWindowSuite() {
  return static_cast<const TCWindowSuite*>(heldSuite(kTCWindowSuite, kTCWindowSuiteVersion));
}

const TCWindowSuite* windowSuiteForCreation() {
  const TCWindowSuite* suite = windowSuite();
  if (suite) suite->SetEventProc(&onHostEvent, nullptr);
  return suite;
}

void registerWidget(TCWidgetRef ref, const std::shared_ptr<Widget::State>& widget) {
  if (Registries* all = registries()) all->widgets[ref] = widget;
}

void unregisterWidget(TCWidgetRef ref) {
  if (Registries* all = registries()) all->widgets.erase(ref);
}

void registerWindow(TCWindowRef ref, const std::shared_ptr<WindowCore>& window) {
  if (Registries* all = registries()) all->windows[ref] = window;
}

void unregisterWindow(TCWindowRef ref) {
  if (Registries* all = registries()) all->windows.erase(ref);
}

std::shared_ptr<Callback> copyCallback(const Callback& callback) {
  return std::shared_ptr<Callback>(callback.clone());
}

void runCallback(const std::shared_ptr<Callback>& callback) {
  std::shared_ptr<Callback> running = callback;
  if (!running) return;
  try {
    running->execute();
  } catch (...) {
  }
}

std::string hostText(const char* text) { return text ? std::string(text) : std::string(); }

TCRect toHostRect(const Rect& rect) { return TCRect{rect.origin.x, rect.origin.y, rect.size.width, rect.size.height}; }

Rect fromHostRect(const TCRect& rect) { return Rect(rect.x, rect.y, rect.width, rect.height); }

}  // namespace internal
}  // namespace core
}  // namespace hdi
