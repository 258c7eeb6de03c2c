// Host windows and widgets: the objects, the keyboard focus, events to the plug-in and modal loops.
#include "aihost/Windows.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <string>

#include "HostWindowObjects.h"
#include "aihost/Host.h"
#include "aihost/Transcript.h"

namespace aihost {

namespace {

// Ids stay unique across hosts, so a stale handle of an earlier plug-in run never names a new object.
int64_t nextObjectId() {
  // Counting starts at 1, so 0 never names an object; the code below uses 0 for "no widget" in the
  // focus, for a widget not yet added to a window, and for an event with no widget.
  static std::atomic<int64_t> next{1};
  return next++;
}

// A null ids gives an all-zero set; otherwise exactly kTCImageCount ids are read, so a non-null
// array must hold that many.
ImageSet imageSet(const uint16_t* ids) {
  ImageSet set{};
  if (ids) std::copy(ids, ids + kTCImageCount, set.begin());
  return set;
}

// The word that opens a transcript line for a window being shown or hidden; a value outside the
// three kinds falls back to "window".
const char* shownWord(WindowKind kind) {
  switch (kind) {
    case WindowKind::Panel: return "panel";
    case WindowKind::ModalDialog: return "dialog";
    case WindowKind::FloatingDialog: return "floating dialog";
  }
  return "window";
}

}  // namespace

Windows::Windows(Host& host) : host_(host) {}

Windows::~Windows() = default;

// Clears everything without firing events, so a field that had the focus gets no value-changed
// event; queued dialog actions are left in place.
void Windows::reset() {
  windows_.clear();
  widgets_.clear();
  focus_ = 0;
  modalStack_.clear();
  eventProc_ = nullptr;
  eventData_ = nullptr;
}

// ---- lookups ----

Windows::Window* Windows::windowById(int64_t id) const {
  auto found = windows_.find(id);
  return found == windows_.end() ? nullptr : found->second.get();
}

Windows::Widget* Windows::widgetById(int64_t id) const {
  auto found = widgets_.find(id);
  return found == widgets_.end() ? nullptr : found->second.get();
}

// Refs resolve through their ids, so a ref to a destroyed object yields null and the suite calls
// below report a bad parameter for it.
Windows::Window* Windows::window(TCWindowRef ref) const { return windowById(idOf(ref)); }
Windows::Widget* Windows::widget(TCWidgetRef ref) const { return widgetById(idOf(ref)); }

// Plug-in widgets in the order they were added, then the dialog buttons; ids that no longer
// resolve are skipped.
std::vector<const Windows::Widget*> Windows::orderedWidgets(const Window& window) const {
  std::vector<const Widget*> ordered;
  for (int64_t id : window.widgets)
    if (const Widget* widget = widgetById(id)) ordered.push_back(widget);
  for (int64_t id : window.dialogButtons)
    if (const Widget* widget = widgetById(id)) ordered.push_back(widget);
  return ordered;
}

// True when focus_ is 0 or names a widget that has since been erased, since either leaves no live
// widget holding the keyboard.
bool Windows::documentHasFocus() const { return widgetById(focus_) == nullptr; }

// ---- events and focus ----

void Windows::fire(int32_t event, int64_t windowId, int64_t widgetId, int32_t index) {
  const TCWindowEventProc proc = eventProc_;
  // With no proc set, events are dropped without a trace.
  if (!proc) return;
  // The proc must not throw; one that does must not take the host down with it.
  try {
    // A widget id of 0 reaches the proc as a null widget ref.
    proc(event, windowRefOf(windowId), widgetId ? widgetRefOf(widgetId) : nullptr, index, eventData_);
  } catch (const std::exception& error) {
    host_.recordProblem(std::string("the window event proc threw: ") + error.what());
  } catch (...) {
    host_.recordProblem("the window event proc threw an unknown exception");
  }
}

// Only the widget losing the focus can cause an event, and only when it is a field: that ends its
// edit. focus_ is set before firing, so the proc already sees the new focus. Example: with field 5
// focused, moveFocus(7) sets focus_ to 7, then fires kTCValueChangedEvent for 5 in its window;
// moving to 7 again fires nothing.
void Windows::moveFocus(int64_t widgetId) {
  const int64_t previous = focus_;
  if (previous == widgetId) return;
  focus_ = widgetId;
  const Widget* left = widgetById(previous);
  if (left && left->isField()) fire(kTCValueChangedEvent, left->window, previous);
}

void Windows::setShown(Window& window, bool shown) {
  if (window.shown == shown) return;
  const int64_t id = window.id;
  if (!shown) {
    // Hiding a window first takes the focus off any of its widgets, which may call the event proc.
    const Widget* focused = widgetById(focus_);
    if (focused && focused->window == id) moveFocus(0);
  }
  // The proc may have destroyed the window or changed its shown state, so it is looked up again by
  // id and the state rechecked.
  Window* live = windowById(id);
  if (!live || live->shown == shown) return;
  live->shown = shown;
  // Modal dialogs are logged by runModal instead, as "dialog shown" and "dialog closed".
  if (live->kind != WindowKind::ModalDialog) {
    host_.transcript().add(std::string(shownWord(live->kind)) + (shown ? " shown: " : " hidden: ") +
                           quoted(live->title));
  }
}

// ---- the suite's work ----

AIErr Windows::setEventProc(TCWindowEventProc proc, void* userData) {
  eventProc_ = proc;
  eventData_ = userData;
  return kSPNoError;
}

AIErr Windows::createWindow(int32_t kind, const char* title, double width, double height, int32_t options,
                            const uint16_t* iconIDs, TCWindowRef* ref) {
  // The ref is nulled before any other check can fail, so every later error leaves it null; an
  // unknown kind returns before an id is taken.
  if (!ref) return kSPBadParameterError;
  *ref = nullptr;
  auto window = std::make_unique<Window>();
  switch (kind) {
    case kTCPanelWindow: window->kind = WindowKind::Panel; break;
    case kTCModalDialogWindow: window->kind = WindowKind::ModalDialog; break;
    case kTCFloatingDialogWindow: window->kind = WindowKind::FloatingDialog; break;
    default: return kSPBadParameterError;
  }
  window->id = nextObjectId();
  window->title = title ? title : "";
  window->width = width;
  window->height = height;
  // Only the two resizable bits of options are read; any other bits are ignored.
  window->resizableHorizontally = (options & kTCResizableHorizontally) != 0;
  window->resizableVertically = (options & kTCResizableVertically) != 0;
  window->icon = imageSet(iconIDs);
  *ref = windowRefOf(window->id);
  windows_[window->id] = std::move(window);
  return kSPNoError;
}

AIErr Windows::destroyWindow(TCWindowRef ref) {
  Window* window = this->window(ref);
  if (!window) return kSPBadParameterError;
  const int64_t id = window->id;
  // Logged as hidden without going through setShown, so no event fires for the window or for a
  // focused field in it.
  if (window->shown && window->kind != WindowKind::ModalDialog) {
    host_.transcript().add(std::string(shownWord(window->kind)) + " hidden: " + quoted(window->title));
  }
  // One list of everything the window owns, plug-in widgets and dialog buttons alike; widgets
  // created but never added to it are not destroyed.
  std::vector<int64_t> owned = window->widgets;
  owned.insert(owned.end(), window->dialogButtons.begin(), window->dialogButtons.end());
  for (int64_t widgetId : owned) {
    if (focus_ == widgetId) focus_ = 0;  // gone with its window: no edit to end
    widgets_.erase(widgetId);
  }
  windows_.erase(id);  // a running modal loop notices and ends
  return kSPNoError;
}

// The pointer handed out is the window's own string, so it stays usable only until the title is
// set again or the window is destroyed.
AIErr Windows::windowTitle(TCWindowRef ref, const char** title) {
  Window* window = this->window(ref);
  if (!window || !title) return kSPBadParameterError;
  *title = window->title.c_str();
  return kSPNoError;
}

AIErr Windows::setWindowTitle(TCWindowRef ref, const char* title) {
  Window* window = this->window(ref);
  if (!window || !title) return kSPBadParameterError;
  window->title = title;
  return kSPNoError;
}

// The frame's origin is always 0,0 and its height comes from fullHeight(), not from the stored
// height alone.
AIErr Windows::windowFrame(TCWindowRef ref, TCRect* frame) {
  Window* window = this->window(ref);
  if (!window || !frame) return kSPBadParameterError;
  *frame = TCRect{0, 0, window->width, window->fullHeight()};
  return kSPNoError;
}

void Windows::resizeWindow(int64_t windowId, double width, double height) {
  Window* window = windowById(windowId);
  // An unchanged size does nothing and fires no event. Buttons are laid out again before the
  // resize event, so the proc sees them in their new places; the minimum size is not applied here.
  if (!window || (window->width == width && window->height == height)) return;
  window->width = width;
  window->height = height;
  layoutDialogButtons(*window);
  fire(kTCWindowResizedEvent, windowId, 0);
}

AIErr Windows::setWindowSize(TCWindowRef ref, double width, double height) {
  Window* window = this->window(ref);
  // Zero is accepted; only negative sizes fail.
  if (!window || width < 0 || height < 0) return kSPBadParameterError;
  resizeWindow(window->id, width, height);
  return kSPNoError;
}

AIErr Windows::setWindowMinimumSize(TCWindowRef ref, double width, double height) {
  Window* window = this->window(ref);
  if (!window) return kSPBadParameterError;
  window->minimumWidth = width;
  window->minimumHeight = height;
  return kSPNoError;
}

AIErr Windows::showWindow(TCWindowRef ref, bool shown) {
  Window* window = this->window(ref);
  // A modal dialog is shown and hidden only by runModal.
  if (!window || window->kind == WindowKind::ModalDialog) return kSPBadParameterError;
  setShown(*window, shown);
  return kSPNoError;
}

AIErr Windows::isWindowShown(TCWindowRef ref, AIBoolean* shown) {
  Window* window = this->window(ref);
  if (!window || !shown) return kSPBadParameterError;
  *shown = window->shown;
  return kSPNoError;
}

// Buttons are placed right to left from the last one, 20 points in from the right edge and 12
// below the window's stored height, with 10 between them. Example: width 400 puts the last
// button's right edge at 380 and the one before it at 380 - kDialogButtonWidth - 10.
void Windows::layoutDialogButtons(Window& window) {
  double right = window.width - 20;
  for (auto it = window.dialogButtons.rbegin(); it != window.dialogButtons.rend(); ++it) {
    Widget* button = widgetById(*it);
    if (!button) continue;
    button->frame = Frame{right - kDialogButtonWidth, window.height + 12, kDialogButtonWidth, kDialogButtonHeight};
    right -= kDialogButtonWidth + 10;
  }
}

AIErr Windows::setDialogButtons(TCWindowRef ref, const char* defaultText, const char* cancelText) {
  Window* window = this->window(ref);
  if (!window || window->kind != WindowKind::ModalDialog) return kSPBadParameterError;
  // Setting buttons again replaces the earlier ones.
  for (int64_t id : window->dialogButtons) widgets_.erase(id);
  window->dialogButtons.clear();
  const struct {
    const char* text;
    int32_t event;
    int32_t style;
  } buttons[] = {{defaultText, kTCDefaultButtonEvent, 20}, {cancelText, kTCCancelButtonEvent, 10}};
  for (const auto& spec : buttons) {
    if (!spec.text) continue;
    auto button = std::make_unique<Widget>();
    button->id = nextObjectId();
    button->window = window->id;
    button->text.setText(spec.text);
    button->style = spec.style;
    button->dialogButtonEvent = spec.event;
    window->dialogButtons.push_back(button->id);
    widgets_[button->id] = std::move(button);
  }
  layoutDialogButtons(*window);
  return kSPNoError;
}

// The first queued action, in queue order, that fits any dialog or this exact title is removed and
// returned, so each action runs once; null when none fits.
std::function<void()> Windows::takeDialogAction(const std::string& title) {
  for (auto it = dialogActions_.begin(); it != dialogActions_.end(); ++it) {
    if (it->anyDialog || it->title == title) {
      std::function<void()> action = std::move(it->action);
      dialogActions_.erase(it);
      return action;
    }
  }
  return nullptr;
}

AIErr Windows::runModal(TCWindowRef ref) {
  Window* window = this->window(ref);
  // A dialog already shown is refused, so the same dialog never runs two loops at once.
  if (!window || window->kind != WindowKind::ModalDialog || window->shown) return kSPBadParameterError;
  const int64_t id = window->id;
  std::string title = window->title;
  // The dialog takes the keyboard: a field elsewhere ends its edit.
  const Widget* focused = widgetById(focus_);
  // Ending that edit calls the event proc, which may destroy the dialog; then the function returns
  // success without showing it.
  if (focused && focused->window != id) moveFocus(0);
  if (!(window = windowById(id))) return kSPNoError;
  window->shown = true;
  window->endRequested = false;
  modalStack_.push_back(id);
  host_.transcript().add("dialog shown: " + quoted(title));
  // Each pass runs one queued action; the loop ends when endModal has marked the dialog or the
  // window has been destroyed.
  while ((window = windowById(id)) && !window->endRequested) {
    // The title is read again each pass, so an action that renames the dialog changes which action
    // is taken next.
    title = window->title;
    std::function<void()> action = takeDialogAction(title);
    // With nothing queued the dialog could never end, so it is closed and the missing action
    // recorded.
    if (!action) {
      host_.recordProblem("modal dialog " + inQuotes(title) +
                          " was shown with no action queued for it; closed by its close box");
      window->endRequested = true;
      break;
    }
    // A throwing action is recorded and the loop goes on to the next queued action; only a
    // std::exception is also written to the transcript.
    try {
      action();
    } catch (const std::exception& error) {
      host_.recordProblem("in dialog " + inQuotes(title) + ": " + error.what());
      host_.transcript().add("error: in dialog " + quoted(title) + ": " + Transcript::oneLine(error.what()));
    } catch (...) {
      host_.recordProblem("in dialog " + inQuotes(title) + ": an unknown exception");
    }
  }
  // A focused field inside the dialog ends its edit before the dialog hides; that event may
  // destroy the window, hence the second lookup.
  if ((window = windowById(id))) {
    const Widget* inside = widgetById(focus_);
    if (inside && inside->window == id) moveFocus(0);
    if ((window = windowById(id))) {
      window->shown = false;
      window->endRequested = false;
    }
  }
  // Every entry for this id is removed; the closing line uses the last title seen, even when the
  // window is gone.
  modalStack_.erase(std::remove(modalStack_.begin(), modalStack_.end(), id), modalStack_.end());
  host_.transcript().add("dialog closed: " + quoted(title));
  return kSPNoError;
}

AIErr Windows::endModal(TCWindowRef ref) {
  Window* window = this->window(ref);
  if (!window || window->kind != WindowKind::ModalDialog) return kSPBadParameterError;
  // Only a shown dialog, one inside runModal, is marked; ending a hidden dialog succeeds and does
  // nothing.
  if (window->shown) window->endRequested = true;
  return kSPNoError;
}

AIErr Windows::setFlyoutEntries(TCWindowRef ref, int32_t count, const char* const* texts, const AIBoolean* enabled) {
  Window* window = this->window(ref);
  // Only panels take flyout entries; a count of 0 clears them and may come with null texts.
  if (!window || window->kind != WindowKind::Panel || count < 0 || (count > 0 && !texts)) {
    return kSPBadParameterError;
  }
  window->flyout.clear();
  for (int32_t i = 0; i < count; ++i) {
    // A null text becomes ""; a null enabled array makes every entry enabled.
    window->flyout.push_back(FlyoutEntryView{texts[i] ? texts[i] : "", !enabled || enabled[i] != 0});
  }
  return kSPNoError;
}

AIErr Windows::createWidget(int32_t kind, const TCRect* frame, const char* text, const uint16_t* imageIDs,
                            TCWidgetRef* ref) {
  if (!ref || !frame) return kSPBadParameterError;
  *ref = nullptr;
  // Indexed by kind - kTCTextButtonWidget, so this order must match the order of the widget kind
  // constants.
  static const WidgetKind kinds[] = {WidgetKind::TextButton, WidgetKind::ImageButton, WidgetKind::TextLabel,
                                     WidgetKind::ImageLabel, WidgetKind::Checkbox,    WidgetKind::TextField,
                                     WidgetKind::TextView,   WidgetKind::WebView};
  // The range check comes before the table is indexed.
  if (kind < kTCTextButtonWidget || kind > kTCWebViewWidget) return kSPBadParameterError;
  // The new widget belongs to no window (window 0) until addWidget.
  auto widget = std::make_unique<Widget>();
  widget->id = nextObjectId();
  widget->kind = kinds[kind - kTCTextButtonWidget];
  widget->frame = Frame{frame->x, frame->y, frame->width, frame->height};
  widget->text.setText(text ? text : "");
  widget->images = imageSet(imageIDs);
  *ref = widgetRefOf(widget->id);
  widgets_[widget->id] = std::move(widget);
  return kSPNoError;
}

AIErr Windows::destroyWidget(TCWidgetRef ref) {
  Widget* widget = this->widget(ref);
  // Dialog buttons are refused here; they go only with setDialogButtons or destroyWindow.
  if (!widget || widget->dialogButtonEvent) return kSPBadParameterError;
  if (Window* window = windowById(widget->window)) {
    auto& list = window->widgets;
    list.erase(std::remove(list.begin(), list.end(), widget->id), list.end());
  }
  // The focus is dropped without an event, as in destroyWindow.
  if (focus_ == widget->id) focus_ = 0;
  widgets_.erase(widget->id);
  return kSPNoError;
}

AIErr Windows::addWidget(TCWindowRef windowRef, TCWidgetRef widgetRef) {
  Window* window = this->window(windowRef);
  Widget* widget = this->widget(widgetRef);
  // A widget joins one window at most; adding it again, to any window, fails.
  if (!window || !widget || widget->window) return kSPBadParameterError;
  widget->window = window->id;
  window->widgets.push_back(widget->id);
  return kSPNoError;
}

AIErr Windows::focus(TCWidgetRef ref) {
  Widget* widget = this->widget(ref);
  if (!widget) return kSPBadParameterError;
  // A field gaining the focus gets its caret at the end; refocusing the focused field leaves the
  // caret where it was.
  if (widget->isField() && focus_ != widget->id) widget->text.moveToEnd();
  moveFocus(widget->id);
  return kSPNoError;
}

AIErr Windows::unfocus(TCWidgetRef ref) {
  if (!widget(ref)) return kSPBadParameterError;
  // Any valid widget moves the focus to the document, whether or not that widget held it.
  moveFocus(0);
  return kSPNoError;
}

AIErr Windows::hasFocus(TCWidgetRef ref, AIBoolean* focused) {
  Widget* widget = this->widget(ref);
  if (!widget || !focused) return kSPBadParameterError;
  *focused = focus_ == widget->id;
  return kSPNoError;
}

AIErr Windows::associateField(TCWidgetRef labelRef, TCWidgetRef fieldRef) {
  Widget* label = widget(labelRef);
  Widget* field = widget(fieldRef);
  if (!label || !field) return kSPBadParameterError;
  // Overwrites any earlier field; the kinds of the two widgets are not checked.
  label->associatedField = field->id;
  return kSPNoError;
}

void Windows::navigate(Widget& webView, const std::string& url, const char* action) {
  // Forward history is dropped before the new entry. Example: [a, b, c] at index 1, load d:
  // resized to [a, b], then [a, b, d] at index 2. The empty case is skipped so that resizing to
  // index + 1 makes no blank entry.
  if (!webView.history.empty()) webView.history.resize(webView.historyIndex + 1);
  webView.history.push_back(url);
  webView.historyIndex = webView.history.size() - 1;
  noteNavigation(webView, action);
}

void Windows::noteNavigation(const Widget& webView, const char* action) {
  const Window* window = windowById(webView.window);
  // The window part is left out when the web view is in no window.
  host_.transcript().add(std::string("web view") + (window ? " in " + quoted(window->title) : "") + ": " + action +
                         " " + quoted(webView.currentURL()));
}

AIErr Windows::loadURL(TCWidgetRef ref, const char* url) {
  Widget* webView = widget(ref);
  if (!webView || webView->kind != WidgetKind::WebView || !url) return kSPBadParameterError;
  navigate(*webView, url, "load");
  return kSPNoError;
}

AIErr Windows::reload(TCWidgetRef ref) {
  Widget* webView = widget(ref);
  if (!webView || webView->kind != WidgetKind::WebView) return kSPBadParameterError;
  // With no page loaded there is nothing to reload and nothing is logged.
  if (webView->history.empty()) return kSPNoError;
  noteNavigation(*webView, "reload");
  return kSPNoError;
}

AIErr Windows::goBack(TCWidgetRef ref) {
  Widget* webView = widget(ref);
  if (!webView || webView->kind != WidgetKind::WebView) return kSPBadParameterError;
  // At the first entry, or with no history, going back does nothing.
  if (webView->historyIndex == 0) return kSPNoError;
  --webView->historyIndex;
  noteNavigation(*webView, "back to");
  return kSPNoError;
}

AIErr Windows::goForward(TCWidgetRef ref) {
  Widget* webView = widget(ref);
  if (!webView || webView->kind != WidgetKind::WebView) return kSPBadParameterError;
  // At the last entry, or with empty history, going forward does nothing.
  if (webView->historyIndex + 1 >= webView->history.size()) return kSPNoError;
  ++webView->historyIndex;
  noteNavigation(*webView, "forward to");
  return kSPNoError;
}

// ---- views ----

WidgetView Windows::view(const Widget& widget) const {
  // A snapshot built by value, which does not follow later changes to the widget.
  WidgetView view;
  view.kind = widget.kind;
  view.frame = widget.frame;
  view.text = widget.text.text();
  view.tooltip = widget.tooltip;
  view.enabled = widget.enabled;
  view.visible = widget.visible;
  view.state = widget.state;
  view.style = widget.style;
  view.alignment = widget.alignment;
  view.editable = widget.editable;
  view.images = widget.images;
  view.focused = focus_ == widget.id;
  view.lastKeyString = widget.lastKeyString;
  // Only dialog buttons carry a label: "default" for the default event, "cancel" for the other.
  if (widget.dialogButtonEvent) view.dialogButton = widget.dialogButtonEvent == kTCDefaultButtonEvent ? "default" : "cancel";
  view.history = widget.history;
  view.historyIndex = widget.historyIndex;
  view.url = widget.currentURL();
  return view;
}

WindowView Windows::view(const Window& window) const {
  WindowView view;
  view.kind = window.kind;
  view.title = window.title;
  view.frame = Frame{0, 0, window.width, window.fullHeight()};
  view.shown = window.shown;
  view.resizableHorizontally = window.resizableHorizontally;
  view.resizableVertically = window.resizableVertically;
  view.minimumWidth = window.minimumWidth;
  view.minimumHeight = window.minimumHeight;
  view.icon = window.icon;
  // Widgets appear in orderedWidgets order, dialog buttons last.
  for (const Widget* widget : orderedWidgets(window)) view.widgets.push_back(this->view(*widget));
  view.flyout = window.flyout;
  return view;
}

std::vector<WindowView> Windows::list() const {
  std::vector<WindowView> views;
  for (const auto& entry : windows_) views.push_back(view(*entry.second));
  return views;
}

const Windows::Window* Windows::windowTitled(const std::string& title) const {
  // A shown window with the title wins; otherwise the first hidden one met in iteration order is
  // returned, or null when none has the title.
  const Window* hidden = nullptr;
  for (const auto& entry : windows_) {
    if (entry.second->title != title) continue;
    if (entry.second->shown) return entry.second.get();
    if (!hidden) hidden = entry.second.get();
  }
  return hidden;
}

bool Windows::findWindow(const std::string& title, WindowView& view) const {
  const Window* window = windowTitled(title);
  if (window) view = this->view(*window);
  return window != nullptr;
}

// ---- modal dialog actions ----

void Windows::queueForDialog(const std::string& title, std::function<void()> action) {
  // Actions wait in one queue in arrival order for runModal to take them.
  dialogActions_.push_back(DialogAction{false, title, std::move(action)});
}

void Windows::queueForNextDialog(std::function<void()> action) {
  // The empty title matches nothing by itself; anyDialog alone makes the action fit the next
  // dialog of any title.
  dialogActions_.push_back(DialogAction{true, std::string(), std::move(action)});
}

}  // namespace aihost
