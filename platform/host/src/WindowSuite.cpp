// The TC Window Suite's C functions: each reaches the current host's windows area.
#include <algorithm>
#include <string>

#include "HostWindowObjects.h"
#include "SuiteCall.h"
#include "aihost/Host.h"
#include "aihost/SuiteRegistry.h"
#include "aihost/Windows.h"

namespace aihost {

namespace {

// Windows and widgets live on the main thread; a call from elsewhere would race with the user's actions.
template <class Work>
AIErr onWindows(Work work) {
  // Host::current() can be null; then the thread check is skipped and onHost, given the suite's
  // name, decides what the call returns.
  Host* host = Host::current();
  // A call from another thread is refused with kSPBadParameterError and noted as a problem naming
  // the suite, before any window or widget is touched.
  if (host && !host->onMainThread()) {
    host->recordProblem(std::string(kTCWindowSuite) + " called off the main thread");
    return kSPBadParameterError;
  }
  // Every suite function funnels through here, so work receives the current host's windows area
  // and its AIErr becomes the function's result.
  return onHost(kTCWindowSuite, [&](Host& current) { return work(current.windows()); });
}

// work(widget) on the live widget behind ref, with the out-parameter checked.
template <class Out, class Work>
AIErr readWidget(TCWidgetRef ref, Out* out, Work work) {
  // Both checks run before work, so a stale ref or a null out leaves *out untouched and the call
  // returns kSPBadParameterError.
  return onWindows([&](Windows& windows) -> AIErr {
    Windows::Widget* widget = windows.widget(ref);
    if (!widget || !out) return kSPBadParameterError;
    *out = work(*widget);
    return kSPNoError;
  });
}

// The setter counterpart of readWidget: work mutates the live widget behind ref and the call
// reports kSPNoError, while an unknown ref gives kSPBadParameterError without running work.
template <class Work>
AIErr changeWidget(TCWidgetRef ref, Work work) {
  return onWindows([&](Windows& windows) -> AIErr {
    Windows::Widget* widget = windows.widget(ref);
    if (!widget) return kSPBadParameterError;
    work(*widget);
    return kSPNoError;
  });
}

// This and the other one-line wrappers pass their arguments straight to the matching Windows
// method and return whatever error code it gives.
AIErr setEventProc(TCWindowEventProc proc, void* userData) {
  return onWindows([&](Windows& windows) { return windows.setEventProc(proc, userData); });
}
AIErr createWindow(int32_t kind, const char* title, double width, double height, int32_t options,
                   const uint16_t* iconIDs, TCWindowRef* window) {
  return onWindows([&](Windows& windows) {
    return windows.createWindow(kind, title, width, height, options, iconIDs, window);
  });
}
AIErr destroyWindow(TCWindowRef window) {
  return onWindows([&](Windows& windows) { return windows.destroyWindow(window); });
}
AIErr getWindowTitle(TCWindowRef window, const char** title) {
  return onWindows([&](Windows& windows) { return windows.windowTitle(window, title); });
}
AIErr setWindowTitle(TCWindowRef window, const char* title) {
  return onWindows([&](Windows& windows) { return windows.setWindowTitle(window, title); });
}
AIErr getWindowFrame(TCWindowRef window, TCRect* frame) {
  return onWindows([&](Windows& windows) { return windows.windowFrame(window, frame); });
}
AIErr setWindowSize(TCWindowRef window, double width, double height) {
  return onWindows([&](Windows& windows) { return windows.setWindowSize(window, width, height); });
}
AIErr setWindowMinimumSize(TCWindowRef window, double width, double height) {
  return onWindows([&](Windows& windows) { return windows.setWindowMinimumSize(window, width, height); });
}
AIErr showWindow(TCWindowRef window, AIBoolean shown) {
  // AIBoolean is turned into bool here, so any nonzero value, such as 2, counts as showing the
  // window.
  return onWindows([&](Windows& windows) { return windows.showWindow(window, shown != 0); });
}
AIErr isWindowShown(TCWindowRef window, AIBoolean* shown) {
  return onWindows([&](Windows& windows) { return windows.isWindowShown(window, shown); });
}
AIErr setDialogButtons(TCWindowRef dialog, const char* defaultText, const char* cancelText) {
  return onWindows([&](Windows& windows) { return windows.setDialogButtons(dialog, defaultText, cancelText); });
}
AIErr runModal(TCWindowRef dialog) {
  return onWindows([&](Windows& windows) { return windows.runModal(dialog); });
}
AIErr endModal(TCWindowRef dialog) {
  return onWindows([&](Windows& windows) { return windows.endModal(dialog); });
}
AIErr setFlyoutEntries(TCWindowRef panel, int32_t count, const char* const* texts, const AIBoolean* enabled) {
  return onWindows([&](Windows& windows) { return windows.setFlyoutEntries(panel, count, texts, enabled); });
}
AIErr createWidget(int32_t kind, const TCRect* frame, const char* text, const uint16_t* imageIDs,
                   TCWidgetRef* widget) {
  return onWindows([&](Windows& windows) { return windows.createWidget(kind, frame, text, imageIDs, widget); });
}
AIErr destroyWidget(TCWidgetRef widget) {
  return onWindows([&](Windows& windows) { return windows.destroyWidget(widget); });
}
AIErr addWidget(TCWindowRef window, TCWidgetRef widget) {
  return onWindows([&](Windows& windows) { return windows.addWidget(window, widget); });
}

AIErr getText(TCWidgetRef ref, const char** text) {
  // The string handed back is c_str() of the widget's text; no copy is made for the caller.
  return readWidget(ref, text, [](const Windows::Widget& widget) { return widget.text.text().c_str(); });
}
AIErr setText(TCWidgetRef ref, const char* text) {
  // A null text is refused before onWindows runs, so this check also answers calls made off the
  // main thread, and no problem is recorded for it.
  if (!text) return kSPBadParameterError;
  return changeWidget(ref, [&](Windows::Widget& widget) { widget.text.setText(text); });
}
AIErr getTooltip(TCWidgetRef ref, const char** tooltip) {
  // The pointer refers to the widget's own tooltip string, so it stays usable only until
  // setTooltip assigns a new value or the widget is destroyed.
  return readWidget(ref, tooltip, [](const Windows::Widget& widget) { return widget.tooltip.c_str(); });
}
AIErr setTooltip(TCWidgetRef ref, const char* tooltip) {
  if (!tooltip) return kSPBadParameterError;
  return changeWidget(ref, [&](Windows::Widget& widget) { widget.tooltip = tooltip; });
}
AIErr isEnabled(TCWidgetRef ref, AIBoolean* enabled) {
  // The explicit AIBoolean return type converts the stored bool, so *enabled receives 1 or 0.
  return readWidget(ref, enabled, [](const Windows::Widget& widget) -> AIBoolean { return widget.enabled; });
}
AIErr setEnabled(TCWidgetRef ref, AIBoolean enabled) {
  // Any nonzero enabled counts as true; the widget's field is written directly rather than through
  // a Windows method.
  return changeWidget(ref, [&](Windows::Widget& widget) { widget.enabled = enabled != 0; });
}
AIErr isVisible(TCWidgetRef ref, AIBoolean* visible) {
  return readWidget(ref, visible, [](const Windows::Widget& widget) -> AIBoolean { return widget.visible; });
}
AIErr setVisible(TCWidgetRef ref, AIBoolean visible) {
  return changeWidget(ref, [&](Windows::Widget& widget) { widget.visible = visible != 0; });
}
AIErr getFrame(TCWidgetRef ref, TCRect* frame) {
  return readWidget(ref, frame, [](const Windows::Widget& widget) {
    // Copied field by field into the suite's TCRect in x, y, width, height order, so the caller's
    // rectangle stays independent of the widget.
    return TCRect{widget.frame.x, widget.frame.y, widget.frame.width, widget.frame.height};
  });
}
AIErr setFrame(TCWidgetRef ref, const TCRect* frame) {
  // The four values are stored as given, with no check for negative or non-finite sizes.
  if (!frame) return kSPBadParameterError;
  return changeWidget(ref, [&](Windows::Widget& widget) {
    widget.frame = Frame{frame->x, frame->y, frame->width, frame->height};
  });
}
AIErr getState(TCWidgetRef ref, int32_t* state) {
  return readWidget(ref, state, [](const Windows::Widget& widget) { return widget.state; });
}
AIErr setState(TCWidgetRef ref, int32_t state) {
  // Any int32_t is accepted; the windows transcript prints 1 as checked, 0 as unchecked and every
  // other value as mixed.
  return changeWidget(ref, [&](Windows::Widget& widget) { widget.state = state; });
}
AIErr getStyle(TCWidgetRef ref, int32_t* style) {
  return readWidget(ref, style, [](const Windows::Widget& widget) { return widget.style; });
}
AIErr setStyle(TCWidgetRef ref, int32_t style) {
  return changeWidget(ref, [&](Windows::Widget& widget) { widget.style = style; });
}
AIErr getImageIDs(TCWidgetRef ref, uint16_t* imageIDs) {
  // The caller's array must have room for every entry of the widget's images, since std::copy
  // writes them all with no bound on the destination.
  if (!imageIDs) return kSPBadParameterError;
  return changeWidget(ref, [&](Windows::Widget& widget) {
    std::copy(widget.images.begin(), widget.images.end(), imageIDs);
  });
}
AIErr setImageIDs(TCWidgetRef ref, const uint16_t* imageIDs) {
  // Exactly kTCImageCount IDs are read from the caller's array and written from the widget's first
  // image slot onward.
  if (!imageIDs) return kSPBadParameterError;
  return changeWidget(ref, [&](Windows::Widget& widget) {
    std::copy(imageIDs, imageIDs + kTCImageCount, widget.images.begin());
  });
}
AIErr getAlignment(TCWidgetRef ref, int32_t* alignment) {
  return readWidget(ref, alignment, [](const Windows::Widget& widget) { return widget.alignment; });
}
AIErr setAlignment(TCWidgetRef ref, int32_t alignment) {
  // Stored as given; the windows transcript prints 20 as align center, 30 as align right and
  // anything else as align left.
  return changeWidget(ref, [&](Windows::Widget& widget) { widget.alignment = alignment; });
}
AIErr isEditable(TCWidgetRef ref, AIBoolean* editable) {
  return readWidget(ref, editable, [](const Windows::Widget& widget) -> AIBoolean { return widget.editable; });
}
AIErr setEditable(TCWidgetRef ref, AIBoolean editable) {
  return changeWidget(ref, [&](Windows::Widget& widget) { widget.editable = editable != 0; });
}
AIErr focus(TCWidgetRef widget) {
  return onWindows([&](Windows& windows) { return windows.focus(widget); });
}
AIErr unfocus(TCWidgetRef widget) {
  return onWindows([&](Windows& windows) { return windows.unfocus(widget); });
}
AIErr hasFocus(TCWidgetRef widget, AIBoolean* focused) {
  return onWindows([&](Windows& windows) { return windows.hasFocus(widget, focused); });
}
AIErr getLastKeyString(TCWidgetRef ref, const char** keyString) {
  // Returns c_str() of the widget's stored last key string, under the same stale-ref and null
  // checks as the other getters.
  return readWidget(ref, keyString, [](const Windows::Widget& widget) { return widget.lastKeyString.c_str(); });
}
AIErr associateField(TCWidgetRef label, TCWidgetRef field) {
  return onWindows([&](Windows& windows) { return windows.associateField(label, field); });
}
AIErr loadURL(TCWidgetRef webView, const char* url) {
  return onWindows([&](Windows& windows) { return windows.loadURL(webView, url); });
}
AIErr getCurrentURL(TCWidgetRef ref, const char** url) {
  // Checked here rather than through readWidget because the widget must also be a web view; any
  // other kind is rejected as a bad parameter.
  return onWindows([&](Windows& windows) -> AIErr {
    Windows::Widget* widget = windows.widget(ref);
    if (!widget || widget->kind != WidgetKind::WebView || !url) return kSPBadParameterError;
    *url = widget->history.empty() ? "" : widget->history[widget->historyIndex].c_str();
    return kSPNoError;
  });
}
AIErr reload(TCWidgetRef webView) {
  return onWindows([&](Windows& windows) { return windows.reload(webView); });
}
AIErr goBack(TCWidgetRef webView) {
  return onWindows([&](Windows& windows) { return windows.goBack(webView); });
}
AIErr goForward(TCWidgetRef webView) {
  return onWindows([&](Windows& windows) { return windows.goForward(webView); });
}

// A positional aggregate: the entries must follow the order of TCWindowSuite's fields, so that a
// caller using a field reaches the matching function here.
const TCWindowSuite kWindowSuite = {
    &setEventProc,  &createWindow,     &destroyWindow,  &getWindowTitle,  &setWindowTitle,  &getWindowFrame,
    &setWindowSize, &setWindowMinimumSize, &showWindow, &isWindowShown,   &setDialogButtons, &runModal,
    &endModal,      &setFlyoutEntries, &createWidget,   &destroyWidget,   &addWidget,       &getText,
    &setText,       &getTooltip,       &setTooltip,     &isEnabled,       &setEnabled,      &isVisible,
    &setVisible,    &getFrame,         &setFrame,       &getState,        &setState,        &getStyle,
    &setStyle,      &getImageIDs,      &setImageIDs,    &getAlignment,    &setAlignment,    &isEditable,
    &setEditable,   &focus,            &unfocus,        &hasFocus,        &getLastKeyString, &associateField,
    &loadURL,       &getCurrentURL,    &reload,         &goBack,          &goForward};

}  // namespace

// Registers the table under kTCWindowSuite and its version; kWindowSuite has static storage, so
// the pointer handed to the registry stays valid for the whole program.
void Windows::installSuites() { host_.suites().add(kTCWindowSuite, kTCWindowSuiteVersion, &kWindowSuite); }

}  // namespace aihost
