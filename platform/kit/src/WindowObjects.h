// What the kit's window and widget handles share: the host handle and the kit's copies of callbacks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "WindowSuite.h"
#include "hdicore/Widgets.h"
#include "hdicore/Windows.h"

namespace hdi {
namespace core {

struct Widget::State {
  explicit State(TCWidgetRef hostRef) : ref(hostRef) {}
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  TCWidgetRef ref;  // null when the host had no window suite
  std::shared_ptr<Callback> click;
  std::shared_ptr<Callback> secondClick;
  std::shared_ptr<Callback> valueChanged;
  std::shared_ptr<Callback> valueChanging;
};

struct PopupEntry::State {
  std::string id;
  std::string text;
  void* userData = nullptr;
  bool enabled = true;
};

namespace internal {

// Runs fn(suite, ref) when the handle has a live host object and the host a window suite.
template <class Fn>
void withWidget(const std::shared_ptr<Widget::State>& widget, Fn fn) {
  if (!widget || !widget->ref) return;
  const TCWindowSuite* suite = windowSuite();
  if (suite) fn(*suite, widget->ref);
}

// Reading and writing one property of a widget's host object; the fallback when there is none.
std::string readText(const std::shared_ptr<Widget::State>& widget,
                     AIErr (*TCWindowSuite::*getter)(TCWidgetRef, const char**));
void writeText(const std::shared_ptr<Widget::State>& widget, AIErr (*TCWindowSuite::*setter)(TCWidgetRef, const char*),
               const std::string& text);
bool readFlag(const std::shared_ptr<Widget::State>& widget, AIErr (*TCWindowSuite::*getter)(TCWidgetRef, AIBoolean*));
void writeFlag(const std::shared_ptr<Widget::State>& widget, AIErr (*TCWindowSuite::*setter)(TCWidgetRef, AIBoolean),
               bool value);
int32_t readInteger(const std::shared_ptr<Widget::State>& widget,
                    AIErr (*TCWindowSuite::*getter)(TCWidgetRef, int32_t*), int32_t fallback);
void writeInteger(const std::shared_ptr<Widget::State>& widget, AIErr (*TCWindowSuite::*setter)(TCWidgetRef, int32_t),
                  int32_t value);

// A new host widget behind a new kit state (with a null ref when the host has no window suite).
std::shared_ptr<Widget::State> createWidget(int32_t kind, const Rect& frame, const std::string& text,
                                            const ImageIDs* images);

// What panels and dialogs share: the host window, the widgets it keeps alive, its callbacks.
struct WindowCore {
  WindowCore() = default;
  virtual ~WindowCore();
  WindowCore(const WindowCore&) = delete;
  WindowCore& operator=(const WindowCore&) = delete;

  std::string title() const;
  void addWidget(const Widget& widget);
  void setSize(const Size& size);
  Rect frame() const;
  bool isShown() const;
  void show(bool shown);
  // Destroys the host window; afterwards every operation does nothing.
  void destroy();

  TCWindowRef ref = nullptr;
  std::vector<std::shared_ptr<Widget::State>> widgets;
  std::shared_ptr<Callback> resize;
  std::shared_ptr<Callback> defaultButton;
  std::shared_ptr<Callback> cancelButton;
  bool endedByKit = false;  // modal dialogs: a button or dismiss ended the running loop, not the close box
  Flyout flyout;  // panels: the attached flyout (a fresh, unattached one until setFlyout)
};

// Makes the host window for a new kit window state of type S (a WindowCore).
template <class S>
std::shared_ptr<S> createWindow(int32_t kind, const std::string& title, const Size& size, int32_t options,
                                const ImageIDs* icon) {
  auto window = std::make_shared<S>();
  const TCWindowSuite* suite = windowSuiteForCreation();
  TCWindowRef ref = nullptr;
  if (suite && suite->CreateWindow(kind, title.c_str(), size.width, size.height, options,
                                   icon ? icon->ids().data() : nullptr, &ref) == kSPNoError) {
    window->ref = ref;
    registerWindow(ref, window);
  }
  return window;
}

}  // namespace internal

struct Flyout::State {
  std::vector<PopupEntry> entries;
  std::shared_ptr<Callback> itemSelected;
  std::string selectedEntryID;
  std::weak_ptr<internal::WindowCore> panel;
  // Hands the entries' texts to the attached panel's host menu.
  void rebuild() const;
};

struct Panel::State : internal::WindowCore {};
struct ModalDialog::State : internal::WindowCore {};
struct FloatingDialog::State : internal::WindowCore {};

}  // namespace core
}  // namespace hdi
