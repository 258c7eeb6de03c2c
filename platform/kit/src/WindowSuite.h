// The kit's side of the host's window suite: the suite itself, the kit objects behind host handles,
// and the one event proc that turns host events into the objects' callbacks.
#pragma once

#include <memory>
#include <string>

#include "TCWindow.h"
#include "hdicore/Callback.h"
#include "hdicore/Geometry.h"
#include "hdicore/ImageIDs.h"
#include "hdicore/Widgets.h"

namespace hdi {
namespace core {
namespace internal {

struct WindowCore;

// Null while the kit is not initialised (no kit plug-in object) or the host gives no window suite.
const TCWindowSuite* windowSuite();
// The suite only when the kit holds it already: for releasing host objects as kit objects go.
const TCWindowSuite* heldWindowSuite();
// The suite for making a host object, with the kit's event proc installed; null as above.
const TCWindowSuite* windowSuiteForCreation();

// Host handle to kit object, for the events; objects unregister themselves when they go.
void registerWidget(TCWidgetRef ref, const std::shared_ptr<Widget::State>& widget);
void unregisterWidget(TCWidgetRef ref);
void registerWindow(TCWindowRef ref, const std::shared_ptr<WindowCore>& window);
void unregisterWindow(TCWindowRef ref);

// The kit's own copy of a callback; shared so that a callback replaced while it runs lives to its end.
std::shared_ptr<Callback> copyCallback(const Callback& callback);
// Runs the callback when there is one; nothing it throws escapes.
void runCallback(const std::shared_ptr<Callback>& callback);

// A host text (null = "") as a string.
std::string hostText(const char* text);
TCRect toHostRect(const Rect& rect);
Rect fromHostRect(const TCRect& rect);

}  // namespace internal
}  // namespace core
}  // namespace hdi
