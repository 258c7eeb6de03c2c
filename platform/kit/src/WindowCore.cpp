// What panels and dialogs share over the host's window suite.
#include "WindowObjects.h"

namespace hdi {
namespace core {
namespace internal {

// Unregisters first so that host events for this ref no longer reach the object. The window is
// destroyed only through heldWindowSuite, a suite the kit already holds. After destroy() the ref
// is null, so this does nothing.
WindowCore::~WindowCore() {
  if (!ref) return;
  unregisterWindow(ref);
  if (const TCWindowSuite* suite = heldWindowSuite()) suite->DestroyWindow(ref);
}

// Returns "" without a suite or host window, or on a host error; a null title from the host also
// becomes "".
std::string WindowCore::title() const {
  const TCWindowSuite* suite = windowSuite();
  const char* title = nullptr;
  if (!suite || !ref || suite->GetWindowTitle(ref, &title) != kSPNoError) return std::string();
  return hostText(title);
}

// The widget's state is kept only when the host accepts it. This keeps that state, and its
// callbacks, alive as long as the window.
void WindowCore::addWidget(const Widget& widget) {
  const auto widgetState = widget.state();
  const TCWindowSuite* suite = windowSuite();
  if (!suite || !ref || !widgetState || !widgetState->ref) return;
  if (suite->AddWidget(ref, widgetState->ref) == kSPNoError) widgets.push_back(widgetState);
}

void WindowCore::setSize(const Size& size) {
  const TCWindowSuite* suite = windowSuite();
  if (suite && ref) suite->SetWindowSize(ref, size.width, size.height);
}

Rect WindowCore::frame() const {
  const TCWindowSuite* suite = windowSuite();
  TCRect frame{0, 0, 0, 0};
  if (!suite || !ref || suite->GetWindowFrame(ref, &frame) != kSPNoError) return Rect();
  return fromHostRect(frame);
}

bool WindowCore::isShown() const {
  const TCWindowSuite* suite = windowSuite();
  AIBoolean shown = false;
  if (!suite || !ref || suite->IsWindowShown(ref, &shown) != kSPNoError) return false;
  return shown != 0;
}

void WindowCore::show(bool shown) {
  const TCWindowSuite* suite = windowSuite();
  if (suite && ref) suite->ShowWindow(ref, shown);
}

// The ref is cleared before unregistering and destroying, so calls made meanwhile, and the
// destructor later, find no window. The widget states are released last.
void WindowCore::destroy() {
  if (!ref) return;
  const TCWindowRef destroyed = ref;
  ref = nullptr;
  unregisterWindow(destroyed);
  if (const TCWindowSuite* suite = windowSuite()) suite->DestroyWindow(destroyed);
  widgets.clear();
}

}  // namespace internal
}  // namespace core
}  // namespace hdi
