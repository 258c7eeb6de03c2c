// Host windows and widgets (the "TC Window Suite"), and their automation: panels, modal and floating
// dialogs, the widgets in them, the keyboard focus, and the nested loop of a modal dialog in which the
// driver's queued actions run. Every action goes through what a user could do: a widget that is
// disabled, hidden, off its window, in a window not shown or behind a modal dialog cannot be clicked
// or typed into.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TCWindow.h"

namespace aihost {

class Host;
class ScriptRunner;

enum class WindowKind { Panel, ModalDialog, FloatingDialog };
enum class WidgetKind { TextButton, ImageButton, TextLabel, ImageLabel, Checkbox, TextField, TextView, WebView };
// Keys a driver presses in a field. Enter reports the field (value-changed), but in a modal dialog it
// presses the default button (the dialog's own, else a visible button of style 20). Escape, on any
// widget of a modal dialog, presses its cancel button (the dialog's own, else a button of style 10,
// seen or not); nothing elsewhere. Only Backspace and Enter type a character (field's last key).
enum class Key { Delete, Backspace, Enter, Escape, Home, End, Left, Right, SelectAll };

typedef std::array<uint16_t, kTCImageCount> ImageSet;

struct Frame {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// What a user sees of one widget.
struct WidgetView {
  WidgetKind kind = WidgetKind::TextButton;
  Frame frame;
  std::string text;
  std::string tooltip;
  bool enabled = true;
  bool visible = true;
  int32_t state = 0;        // check box: 1 checked, 0 unchecked, -1 mixed
  int32_t style = 30;       // button: 10 cancel, 20 default, 30 ordinary
  int32_t alignment = 10;   // field: 10 left, 20 centre, 30 right
  bool editable = true;
  ImageSet images{};
  bool focused = false;
  std::string lastKeyString;
  std::string dialogButton;  // "default" or "cancel" for a modal dialog's own button row, else ""
  std::vector<std::string> history;  // web view: pages visited, oldest first
  size_t historyIndex = 0;           // web view: the page shown
  std::string url;                   // web view: the page shown, "" before the first
};

struct FlyoutEntryView {
  std::string text;
  bool enabled = true;
};

// What a user sees of one window.
struct WindowView {
  WindowKind kind = WindowKind::Panel;
  std::string title;
  Frame frame;  // the whole window, a dialog's button row included
  bool shown = false;
  bool resizableHorizontally = false;
  bool resizableVertically = false;
  double minimumWidth = 0;
  double minimumHeight = 0;
  ImageSet icon{};
  std::vector<WidgetView> widgets;  // in order: added widgets, then a dialog's own buttons
  std::vector<FlyoutEntryView> flyout;
};

class Windows {
 public:
  explicit Windows(Host& host);
  ~Windows();
  // Adds the TC Window Suite to the host.
  void installSuites();
  // Adds the window commands (table in WindowScript.cpp).
  void addScriptCommands(ScriptRunner& runner);
  // Forgets every window, widget and the event proc (when the plug-in is unloaded). Queued dialog
  // actions stay: they are the driver's.
  void reset();

  // ---- reading ----
  // Every window in the order made.
  std::vector<WindowView> list() const;
  // The window titled title (a shown one first); false when there is none.
  bool findWindow(const std::string& title, WindowView& view) const;
  // A widget by its text, else its tooltip, else "#N" (its index in the window's order, from 0), in the
  // window titled window, or in "" the front-most: the running modal dialog, else every window, shown
  // ones first. A visible match wins over a hidden one. False and a reason when there is none.
  bool findWidget(const std::string& window, const std::string& widget, WidgetView& view, std::string& error) const;
  // True while no widget holds the keyboard focus (it is with the document window).
  bool documentHasFocus() const;
  // The lines of the `window` command, and the header lines of `windows`.
  std::vector<std::string> describe(const std::string& title) const;
  std::vector<std::string> describeAll() const;

  // ---- acting as a user; false and a reason when the user could not ----
  // A click ends the edit of a focused field first (its value-changed runs before the click's event).
  bool click(const std::string& window, const std::string& widget, std::string& error);
  // A click, then the second press of a double click.
  bool doubleClick(const std::string& window, const std::string& widget, std::string& error);
  // Types each character of chars (UTF-8) into a field or editable text view, focusing it first. "\b" is
  // Backspace and "\n" or "\r" Enter; other characters are typed as they are.
  bool type(const std::string& window, const std::string& widget, const std::string& chars, std::string& error);
  bool pressKey(const std::string& window, const std::string& widget, Key key, std::string& error);
  // Pastes text over the selection, as the context menu's paste does (no key is typed).
  bool paste(const std::string& window, const std::string& widget, const std::string& text, std::string& error);
  // Removes the selection, as the context menu's cut does (no key is typed).
  bool cut(const std::string& window, const std::string& widget, std::string& error);
  // Hands the keyboard focus to the document window.
  void leaveField();
  // A click on the window's background: ends a field's edit, the focus goes to the document window.
  bool clickWindow(const std::string& title, std::string& error);
  bool chooseFlyoutEntry(const std::string& title, const std::string& entryText, std::string& error);
  // Drags the panel's edge: only the resizable directions change, never below the minimum size.
  bool resize(const std::string& title, double width, double height, std::string& error);
  // The window's close box: a modal dialog's loop ends without any button's callback; a panel or
  // floating dialog is hidden.
  bool close(const std::string& title, std::string& error);
  // A link followed inside a web view: the page becomes the current history entry.
  bool followLink(const std::string& window, const std::string& widget, const std::string& url, std::string& error);

  // ---- modal dialogs: queue actions BEFORE the action that opens the dialog ----
  // action runs inside the loop of the next modal dialog titled title; queued actions run in order, one
  // after the other, until the dialog ends. A dialog shown with no action left is closed by its close box
  // and recorded as a host problem.
  void queueForDialog(const std::string& title, std::function<void()> action);
  // The same for the next modal dialog, whatever its title.
  void queueForNextDialog(std::function<void()> action);
  size_t queuedDialogActions() const { return dialogActions_.size(); }

  // ---- the suite's work; the C functions only forward here ----
  AIErr setEventProc(TCWindowEventProc proc, void* userData);
  AIErr createWindow(int32_t kind, const char* title, double width, double height, int32_t options,
                     const uint16_t* iconIDs, TCWindowRef* window);
  AIErr destroyWindow(TCWindowRef window);
  AIErr windowTitle(TCWindowRef window, const char** title);
  AIErr setWindowTitle(TCWindowRef window, const char* title);
  AIErr windowFrame(TCWindowRef window, TCRect* frame);
  AIErr setWindowSize(TCWindowRef window, double width, double height);
  AIErr setWindowMinimumSize(TCWindowRef window, double width, double height);
  AIErr showWindow(TCWindowRef window, bool shown);
  AIErr isWindowShown(TCWindowRef window, AIBoolean* shown);
  AIErr setDialogButtons(TCWindowRef dialog, const char* defaultText, const char* cancelText);
  AIErr runModal(TCWindowRef dialog);
  AIErr endModal(TCWindowRef dialog);
  AIErr setFlyoutEntries(TCWindowRef panel, int32_t count, const char* const* texts, const AIBoolean* enabled);
  AIErr createWidget(int32_t kind, const TCRect* frame, const char* text, const uint16_t* imageIDs,
                     TCWidgetRef* widget);
  AIErr destroyWidget(TCWidgetRef widget);
  AIErr addWidget(TCWindowRef window, TCWidgetRef widget);
  AIErr focus(TCWidgetRef widget);
  AIErr unfocus(TCWidgetRef widget);
  AIErr hasFocus(TCWidgetRef widget, AIBoolean* focused);
  AIErr associateField(TCWidgetRef label, TCWidgetRef field);
  AIErr loadURL(TCWidgetRef webView, const char* url);
  AIErr reload(TCWidgetRef webView);
  AIErr goBack(TCWidgetRef webView);
  AIErr goForward(TCWidgetRef webView);

  struct Window;
  struct Widget;
  // The live object behind a handle; null for an unknown or destroyed one.
  Window* window(TCWindowRef ref) const;
  Widget* widget(TCWidgetRef ref) const;

 private:
  struct DialogAction {
    bool anyDialog = false;
    std::string title;
    std::function<void()> action;
  };

  Window* windowById(int64_t id) const;
  Widget* widgetById(int64_t id) const;
  const Window* windowTitled(const std::string& title) const;
  // The windows a widget is looked for in (see findWidget), and the widget selector within one.
  std::vector<const Window*> searchedWindows(const std::string& title) const;
  const Widget* widgetIn(const Window& window, const std::string& selector) const;
  const Widget* lookUp(const std::string& window, const std::string& widget, std::string& error) const;
  // The widget a user action aims at, checked for what a user can reach.
  Widget* target(const std::string& window, const std::string& widget, std::string& error) const;
  bool reachable(const Widget& widget, std::string& error) const;
  bool windowReachable(const Window& window, std::string& error) const;
  // A field or editable text view, given the keyboard focus as a click would.
  Widget* editableTarget(const std::string& window, const std::string& widget, std::string& error);
  bool press(int64_t widgetId, bool secondPress, std::string& error);
  void typeCharacter(int64_t fieldId, const std::string& character);
  void applyKey(int64_t widgetId, Key key);
  // Enter and Escape in a modal dialog: its default or cancel button, when it has one.
  void pressDialogButton(const Window& dialog, int32_t event, int32_t style);
  void editText(int64_t fieldId, const std::function<bool(Widget&)>& edit);
  void navigate(Widget& webView, const std::string& url, const char* action);
  // Writes "web view in "TITLE": ACTION "URL"" for the page the view now shows.
  void noteNavigation(const Widget& webView, const char* action);

  // Moves the keyboard focus to widgetId (0: the document window); a field that loses it reports its
  // value (kTCValueChangedEvent).
  void moveFocus(int64_t widgetId);
  void fire(int32_t event, int64_t windowId, int64_t widgetId, int32_t index = 0);
  void setShown(Window& window, bool shown);
  void layoutDialogButtons(Window& window);
  void resizeWindow(int64_t windowId, double width, double height);
  std::function<void()> takeDialogAction(const std::string& title);
  WidgetView view(const Widget& widget) const;
  WindowView view(const Window& window) const;
  std::vector<const Widget*> orderedWidgets(const Window& window) const;

  Host& host_;
  std::map<int64_t, std::unique_ptr<Window>> windows_;
  std::map<int64_t, std::unique_ptr<Widget>> widgets_;
  int64_t focus_ = 0;
  std::vector<int64_t> modalStack_;  // running modal loops, innermost last
  TCWindowEventProc eventProc_ = nullptr;
  void* eventData_ = nullptr;
  std::deque<DialogAction> dialogActions_;
};

}  // namespace aihost
