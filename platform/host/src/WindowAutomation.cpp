// What a user does with the host's windows: clicks, keys, the flyout, resizing, closing. Each action
// checks that a user could reach the widget, then acts as a desktop toolkit would.
#include <algorithm>
#include <cstdlib>

#include "HostWindowObjects.h"
#include "aihost/Host.h"
#include "aihost/Transcript.h"
#include "aihost/Windows.h"

namespace aihost {

namespace {

// Only a one-byte string can be a control character, that is 0x00 to 0x1F or 0x7F. A multi-byte
// UTF-8 character such as 'é' never is.
bool isControlCharacter(const std::string& character) {
  const unsigned char first = static_cast<unsigned char>(character[0]);
  return character.size() == 1 && (first < 0x20 || first == 0x7F);
}

bool isButton(const Windows::Widget& widget) {
  return widget.kind == WidgetKind::TextButton || widget.kind == WidgetKind::ImageButton;
}

// Labels do not take the focus themselves; press passes it to their associated field instead.
bool takesFocusWhenClicked(const Windows::Widget& widget) {
  return widget.kind != WidgetKind::TextLabel && widget.kind != WidgetKind::ImageLabel;
}

}  // namespace

// ---- finding ----

std::vector<const Windows::Window*> Windows::searchedWindows(const std::string& title) const {
  // With no title and a modal dialog open, only the front dialog is searched. Otherwise the
  // windows with that title, or all windows when the title is empty, are returned shown ones first
  // and hidden ones after, each group in windows_ order.
  std::vector<const Window*> shown;
  std::vector<const Window*> hidden;
  if (title.empty() && !modalStack_.empty()) {
    if (const Window* front = windowById(modalStack_.back())) shown.push_back(front);
    return shown;
  }
  for (const auto& entry : windows_) {
    if (!title.empty() && entry.second->title != title) continue;
    (entry.second->shown ? shown : hidden).push_back(entry.second.get());
  }
  shown.insert(shown.end(), hidden.begin(), hidden.end());
  return shown;
}

const Windows::Widget* Windows::widgetIn(const Window& window, const std::string& selector) const {
  const std::vector<const Widget*> ordered = orderedWidgets(window);
  // '#2' picks the third widget in orderedWidgets order. A selector such as '#x', or an index past
  // the end, falls through and is matched as text.
  if (selector.size() > 1 && selector[0] == '#') {
    char* end = nullptr;
    const long index = std::strtol(selector.c_str() + 1, &end, 10);
    if (*end == '\0' && index >= 0 && static_cast<size_t>(index) < ordered.size()) return ordered[index];
  }
  // Unary plus turns each captureless lambda into a function pointer, so both share one type in
  // the list. Text is tried across all widgets before tooltips, and within each pass a visible
  // widget wins over an earlier hidden one.
  for (auto matches : {+[](const Widget& w, const std::string& s) { return w.text.text() == s; },
                       +[](const Widget& w, const std::string& s) { return w.tooltip == s; }}) {
    const Widget* hiddenMatch = nullptr;
    for (const Widget* widget : ordered) {
      if (!matches(*widget, selector)) continue;
      if (widget->visible) return widget;
      if (!hiddenMatch) hiddenMatch = widget;
    }
    if (hiddenMatch) return hiddenMatch;
  }
  return nullptr;
}

const Windows::Widget* Windows::lookUp(const std::string& window, const std::string& widget,
                                       std::string& error) const {
  const std::vector<const Window*> windows = searchedWindows(window);
  for (const Window* candidate : windows) {
    if (const Widget* found = widgetIn(*candidate, widget)) return found;
  }
  // The error says 'no window' only when a title was given and no window has it. Otherwise the
  // windows exist but none holds the widget.
  if (!window.empty() && windows.empty()) {
    error = "no window " + inQuotes(window);
  } else {
    error = "no widget " + inQuotes(widget) + (window.empty() ? std::string() : " in " + inQuotes(window));
  }
  return nullptr;
}

bool Windows::findWidget(const std::string& window, const std::string& widget, WidgetView& view,
                         std::string& error) const {
  const Widget* found = lookUp(window, widget, error);
  if (found) view = this->view(*found);
  return found != nullptr;
}

bool Windows::windowReachable(const Window& window, std::string& error) const {
  if (!window.shown) {
    error = "window " + inQuotes(window.title) + " is not shown";
    return false;
  }
  // While a modal dialog is open, only the front one on modalStack_ can be reached.
  if (!modalStack_.empty() && modalStack_.back() != window.id) {
    const Window* front = windowById(modalStack_.back());
    error = "the modal dialog " + inQuotes(front ? front->title : "") + " is in front of " + inQuotes(window.title);
    return false;
  }
  return true;
}

bool Windows::reachable(const Widget& widget, std::string& error) const {
  const Window* window = windowById(widget.window);
  const std::string name = inQuotes(widget.text.text().empty() ? widget.tooltip : widget.text.text());
  if (!window) {
    error = "widget " + name + " is in no window";
    return false;
  }
  if (!windowReachable(*window, error)) return false;
  // Checked in this order, and the first failure is reported: hidden, then disabled, then a frame
  // with no area or lying wholly outside the window. A widget partly inside counts: in a window
  // 100 wide, x 95 with width 10 is reachable, but x 100 is not.
  if (!widget.visible) error = "widget " + name + " is hidden";
  else if (!widget.enabled) error = "widget " + name + " is disabled";
  else if (widget.frame.width <= 0 || widget.frame.height <= 0 || widget.frame.x >= window->width ||
           widget.frame.y >= window->fullHeight() || widget.frame.x + widget.frame.width <= 0 ||
           widget.frame.y + widget.frame.height <= 0)
    error = "widget " + name + " lies outside its window";
  else
    return true;
  return false;
}

Windows::Widget* Windows::target(const std::string& window, const std::string& widget, std::string& error) const {
  const Widget* found = lookUp(window, widget, error);
  if (!found || !reachable(*found, error)) return nullptr;
  return const_cast<Widget*>(found);
}

Windows::Widget* Windows::editableTarget(const std::string& window, const std::string& widget, std::string& error) {
  Widget* field = target(window, widget, error);
  if (!field) return nullptr;
  if (!field->acceptsTyping()) {
    error = "widget " + inQuotes(widget) + " takes no typing";
    return nullptr;
  }
  const int64_t id = field->id;
  // A field that gets the focus from elsewhere has its caret put at the end first. A field that
  // already has the focus keeps its caret and selection.
  if (focus_ != id) {
    field->text.moveToEnd();
    moveFocus(id);
  }
  // moveFocus may run handlers that remove or change widgets or leave the focus elsewhere, so the
  // field is found again by id and checked once more. When reachable passes but the focus is
  // elsewhere, error is still empty and gets the focus message.
  field = widgetById(id);
  if (!field || focus_ != id || !reachable(*field, error)) {
    if (error.empty()) error = "widget " + inQuotes(widget) + " lost the keyboard focus";
    return nullptr;
  }
  return field;
}

// ---- clicking ----

bool Windows::press(int64_t widgetId, bool secondPress, std::string& error) {
  Widget* widget = widgetById(widgetId);
  // A second press skips the focus change and the reachability check, because doubleClick checks
  // the widget before making it.
  if (!secondPress) {
    int64_t focusTo = takesFocusWhenClicked(*widget) ? widgetId : 0;
    const Widget* field = widgetById(widget->associatedField);
    // A label passes the focus to its associated field, but only if that field is in the same
    // window. Otherwise the focus goes to 0, meaning no widget.
    if (!focusTo && field && field->window == widget->window) focusTo = field->id;
    if (focusTo != focus_) {
      if (Widget* focused = widgetById(focusTo)) focused->text.moveToEnd();
      moveFocus(focusTo);
    }
    // The field's handler may have changed what was clicked.
    widget = widgetById(widgetId);
    if (!widget) {
      error = "the clicked widget went away when the keyboard focus left a field";
      return false;
    }
    if (!reachable(*widget, error)) return false;
  }
  if (widget->dialogButtonEvent) {
    // A dialog button sends its dialog event once, with no widget id. Its second press does
    // nothing more.
    if (!secondPress) fire(widget->dialogButtonEvent, widget->window, 0);
    return true;
  }
  switch (widget->kind) {
    case WidgetKind::Checkbox:
      // A checkbox treats every press as a click, second presses included. State 1 becomes 0 and
      // any other state becomes 1, so a double click toggles it twice.
      widget->state = widget->state == 1 ? 0 : 1;
      fire(kTCClickEvent, widget->window, widgetId);
      break;
    case WidgetKind::TextButton:
    case WidgetKind::ImageButton:
    case WidgetKind::TextLabel:
    case WidgetKind::ImageLabel:
      fire(secondPress ? kTCSecondClickEvent : kTCClickEvent, widget->window, widgetId);
      break;
    // Other kinds only take the focus.
    default:
      break;
  }
  return true;
}

bool Windows::click(const std::string& window, const std::string& widget, std::string& error) {
  const Widget* clicked = target(window, widget, error);
  return clicked && press(clicked->id, false, error);
}

bool Windows::doubleClick(const std::string& window, const std::string& widget, std::string& error) {
  const Widget* clicked = target(window, widget, error);
  if (!clicked) return false;
  const int64_t id = clicked->id;
  if (!press(id, false, error)) return false;
  // The first click may have closed or changed what is under the mouse; then there is no second press.
  const Widget* again = widgetById(id);
  std::string ignored;
  // The second press's failure is not reported: once the first press has succeeded, doubleClick
  // succeeds.
  if (again && reachable(*again, ignored)) press(id, true, error);
  return true;
}

bool Windows::clickWindow(const std::string& title, std::string& error) {
  const Window* window = windowTitled(title);
  if (!window) {
    error = "no window " + inQuotes(title);
    return false;
  }
  if (!windowReachable(*window, error)) return false;
  // Clicking a window's background takes the focus from any field.
  moveFocus(0);
  return true;
}

void Windows::leaveField() { moveFocus(0); }

// ---- keys ----

void Windows::editText(int64_t fieldId, const std::function<bool(Widget&)>& edit) {
  Widget* field = widgetById(fieldId);
  // The value-changing event is sent only when edit reports that the text changed.
  if (field && edit(*field)) fire(kTCValueChangingEvent, field->window, fieldId);
}

void Windows::typeCharacter(int64_t fieldId, const std::string& character) {
  Widget* field = widgetById(fieldId);
  // The key is remembered even for a control character, which then changes no text and sends no
  // event.
  field->lastKeyString = character;
  if (isControlCharacter(character)) return;  // a desktop field takes no control character as text
  editText(fieldId, [&](Widget& widget) { return widget.text.replaceSelection(character); });
}

void Windows::pressDialogButton(const Window& dialog, int32_t event, int32_t style) {
  // Buttons the dialog registered for that event come first, and send the dialog event rather than
  // a click.
  for (int64_t id : dialog.dialogButtons) {
    const Widget* button = widgetById(id);
    if (button && button->dialogButtonEvent == event) {
      fire(event, dialog.id, 0);
      return;
    }
  }
  // The kit's buttons of that style answer the key too; the cancel key reaches an unseen cancel button.
  for (int64_t id : dialog.widgets) {
    const Widget* button = widgetById(id);
    // Otherwise the first enabled button of that style, in the dialog's widget order, gets a
    // click; for the default event it must also be visible. With no such button the key does
    // nothing.
    if (!button || !isButton(*button) || button->style != style || !button->enabled) continue;
    if (event == kTCDefaultButtonEvent && !button->visible) continue;
    fire(kTCClickEvent, dialog.id, id);
    return;
  }
}

void Windows::applyKey(int64_t widgetId, Key key) {
  Widget* widget = widgetById(widgetId);
  switch (key) {
    case Key::Backspace:
      widget->lastKeyString = "\x08";
      editText(widgetId, [](Widget& field) { return field.text.deleteBackward(); });
      return;
    case Key::Delete:  // types no character: the last key stays
      editText(widgetId, [](Widget& field) { return field.text.deleteForward(); });
      return;
    case Key::Enter: {
      widget->lastKeyString = "\r";
      // Enter adds a line break in a text view and presses the default button in a modal dialog.
      // Anywhere else it sends value-changed for the widget.
      if (widget->kind == WidgetKind::TextView) {
        editText(widgetId, [](Widget& view) { return view.text.replaceSelection("\n"); });
        return;
      }
      const Window* window = windowById(widget->window);
      if (window && window->kind == WindowKind::ModalDialog) {
        pressDialogButton(*window, kTCDefaultButtonEvent, 20);
        return;
      }
      fire(kTCValueChangedEvent, widget->window, widgetId);
      return;
    }
    case Key::Escape: {
      const Window* window = windowById(widget->window);
      // Escape acts only in a modal dialog; anywhere else it changes nothing.
      if (window && window->kind == WindowKind::ModalDialog) {
        pressDialogButton(*window, kTCCancelButtonEvent, 10);
      }
      return;
    }
    // Caret and selection moves send no event.
    case Key::Home: widget->text.moveToStart(); return;
    case Key::End: widget->text.moveToEnd(); return;
    case Key::Left: widget->text.moveLeft(); return;
    case Key::Right: widget->text.moveRight(); return;
    case Key::SelectAll: widget->text.selectAll(); return;
  }
}

bool Windows::type(const std::string& window, const std::string& widget, const std::string& chars,
                   std::string& error) {
  const Widget* field = editableTarget(window, widget, error);
  if (!field) return false;
  const int64_t id = field->id;
  // Characters are typed one at a time. Each may send events whose handlers move the focus or
  // remove the field, so the field is checked again before every character, and typing stops at
  // the first that cannot go in. 'ab\n' types a, b, then Enter, and '\b' acts as Backspace.
  for (const std::string& character : EditableText::characters(chars)) {
    const Widget* live = widgetById(id);
    if (!live || focus_ != id || !reachable(*live, error)) {
      if (error.empty()) error = "widget " + inQuotes(widget) + " lost the keyboard focus while typing";
      return false;
    }
    if (character == "\b") {
      applyKey(id, Key::Backspace);
    } else if (character == "\n" || character == "\r") {
      applyKey(id, Key::Enter);
    } else {
      typeCharacter(id, character);
    }
  }
  return true;
}

bool Windows::pressKey(const std::string& window, const std::string& widget, Key key, std::string& error) {
  // Escape goes to any reachable widget without moving the focus. Every other key needs a field
  // that takes typing, and focuses it.
  if (key == Key::Escape) {
    const Widget* any = target(window, widget, error);
    if (any) applyKey(any->id, key);
    return any != nullptr;
  }
  const Widget* field = editableTarget(window, widget, error);
  if (field) applyKey(field->id, key);
  return field != nullptr;
}

bool Windows::paste(const std::string& window, const std::string& widget, const std::string& text,
                    std::string& error) {
  const Widget* field = editableTarget(window, widget, error);
  if (!field) return false;
  // The whole text replaces the selection in one edit, so at most one value-changing event is
  // sent, unlike type, which sends one per character.
  editText(field->id, [&](Widget& edited) { return edited.text.replaceSelection(text); });
  return true;
}

bool Windows::cut(const std::string& window, const std::string& widget, std::string& error) {
  const Widget* field = editableTarget(window, widget, error);
  if (!field) return false;
  // Cutting removes the selection; the removed text is not kept anywhere.
  editText(field->id, [](Widget& edited) { return edited.text.replaceSelection(""); });
  return true;
}

// ---- windows ----

bool Windows::chooseFlyoutEntry(const std::string& title, const std::string& entryText, std::string& error) {
  const Window* panel = windowTitled(title);
  if (!panel || panel->kind != WindowKind::Panel) {
    error = "no panel " + inQuotes(title);
    return false;
  }
  if (!windowReachable(*panel, error)) return false;
  for (size_t index = 0; index < panel->flyout.size(); ++index) {
    // Only the first entry with that text counts. If it is disabled the choice fails, even when a
    // later entry with the same text is enabled. The entry's index goes with the event.
    if (panel->flyout[index].text != entryText) continue;
    if (!panel->flyout[index].enabled) {
      error = "flyout entry " + inQuotes(entryText) + " is disabled";
      return false;
    }
    fire(kTCFlyoutChosenEvent, panel->id, 0, static_cast<int32_t>(index));
    return true;
  }
  error = "no flyout entry " + inQuotes(entryText) + " in " + inQuotes(title);
  return false;
}

bool Windows::resize(const std::string& title, double width, double height, std::string& error) {
  const Window* panel = windowTitled(title);
  if (!panel || panel->kind != WindowKind::Panel) {
    error = "no panel " + inQuotes(title);
    return false;
  }
  if (!windowReachable(*panel, error)) return false;
  if (!panel->resizableHorizontally && !panel->resizableVertically) {
    error = "panel " + inQuotes(title) + " is not resizable";
    return false;
  }
  // A resizable axis takes the requested size but no less than its minimum: a minimumWidth of 200
  // and a request of 150 give 200. A fixed axis keeps its current size.
  const double newWidth = panel->resizableHorizontally ? std::max(width, panel->minimumWidth) : panel->width;
  const double newHeight = panel->resizableVertically ? std::max(height, panel->minimumHeight) : panel->height;
  resizeWindow(panel->id, newWidth, newHeight);
  return true;
}

bool Windows::close(const std::string& title, std::string& error) {
  Window* window = const_cast<Window*>(windowTitled(title));
  if (!window) {
    error = "no window " + inQuotes(title);
    return false;
  }
  if (!windowReachable(*window, error)) return false;
  // A modal dialog only has its end requested; any other window is hidden rather than removed.
  if (window->kind == WindowKind::ModalDialog) {
    window->endRequested = true;  // no button: no callback
  } else {
    setShown(*window, false);
  }
  return true;
}

bool Windows::followLink(const std::string& window, const std::string& widget, const std::string& url,
                         std::string& error) {
  Widget* webView = target(window, widget, error);
  if (!webView) return false;
  // Only a web view can follow a link.
  if (webView->kind != WidgetKind::WebView) {
    error = "widget " + inQuotes(widget) + " is no web view";
    return false;
  }
  navigate(*webView, url, "follow link to");
  return true;
}

}  // namespace aihost
