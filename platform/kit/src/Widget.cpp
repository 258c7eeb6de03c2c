// The operations every widget shares, over the host's window suite.
#include "WindowObjects.h"

namespace hdi {
namespace core {

using internal::withWidget;

Widget::State::~State() {
  // A widget whose creation failed has no ref and needs no host cleanup.
  if (!ref) return;
  // It is taken out of the kit's widget registry before the host widget is destroyed.
  internal::unregisterWidget(ref);
  if (const TCWindowSuite* suite = internal::heldWindowSuite()) suite->DestroyWidget(ref);
}

namespace internal {

std::shared_ptr<Widget::State> createWidget(int32_t kind, const Rect& frame, const std::string& text,
                                            const ImageIDs* images) {
  const TCWindowSuite* suite = windowSuiteForCreation();
  TCWidgetRef ref = nullptr;
  const TCRect hostFrame = toHostRect(frame);
  if (!suite || suite->CreateWidget(kind, &hostFrame, text.c_str(), images ? images->ids().data() : nullptr,
                                    &ref) != kSPNoError) {
    // Clearing the ref on failure ensures no partly set ref is kept.
    ref = nullptr;
  }
  // A state is always returned, holding a null ref when creation failed, so the resulting Widget
  // is not empty.
  auto widget = std::make_shared<Widget::State>(ref);
  // Only widgets the host really created are registered.
  if (ref) registerWidget(ref, widget);
  return widget;
}

std::string readText(const std::shared_ptr<Widget::State>& widget,
                     AIErr (*TCWindowSuite::*getter)(TCWidgetRef, const char**)) {
  std::string text;
  withWidget(widget, [&](const TCWindowSuite& suite, TCWidgetRef ref) {
    const char* value = nullptr;
    // On a host error the text stays empty.
    if ((suite.*getter)(ref, &value) == kSPNoError) text = hostText(value);
  });
  return text;
}

void writeText(const std::shared_ptr<Widget::State>& widget, AIErr (*TCWindowSuite::*setter)(TCWidgetRef, const char*),
               const std::string& text) {
  withWidget(widget, [&](const TCWindowSuite& suite, TCWidgetRef ref) { (suite.*setter)(ref, text.c_str()); });
}

bool readFlag(const std::shared_ptr<Widget::State>& widget, AIErr (*TCWindowSuite::*getter)(TCWidgetRef, AIBoolean*)) {
  AIBoolean value = false;
  withWidget(widget, [&](const TCWindowSuite& suite, TCWidgetRef ref) {
    // A failed query reads as false rather than leaving a partly written value.
    if ((suite.*getter)(ref, &value) != kSPNoError) value = false;
  });
  return value != 0;
}

void writeFlag(const std::shared_ptr<Widget::State>& widget, AIErr (*TCWindowSuite::*setter)(TCWidgetRef, AIBoolean),
               bool value) {
  withWidget(widget, [&](const TCWindowSuite& suite, TCWidgetRef ref) { (suite.*setter)(ref, value); });
}

int32_t readInteger(const std::shared_ptr<Widget::State>& widget,
                    AIErr (*TCWindowSuite::*getter)(TCWidgetRef, int32_t*), int32_t fallback) {
  // The fallback is returned when the host call fails, and also when the lambda does not run at
  // all.
  int32_t value = fallback;
  withWidget(widget, [&](const TCWindowSuite& suite, TCWidgetRef ref) {
    // The fallback is restored because a failed getter may have written into value.
    if ((suite.*getter)(ref, &value) != kSPNoError) value = fallback;
  });
  return value;
}

void writeInteger(const std::shared_ptr<Widget::State>& widget, AIErr (*TCWindowSuite::*setter)(TCWidgetRef, int32_t),
                  int32_t value) {
  withWidget(widget, [&](const TCWindowSuite& suite, TCWidgetRef ref) { (suite.*setter)(ref, value); });
}

}  // namespace internal

namespace {

// The frame is converted to the host's rectangle type before it is sent.
void storeFrame(const std::shared_ptr<Widget::State>& widget, const Rect& frame) {
  withWidget(widget, [&](const TCWindowSuite& suite, TCWidgetRef ref) {
    const TCRect hostFrame = internal::toHostRect(frame);
    suite.SetFrame(ref, &hostFrame);
  });
}

}  // namespace

Widget::Widget() = default;
Widget::Widget(std::shared_ptr<State> state) : state_(std::move(state)) {}
Widget::~Widget() = default;

bool Widget::isEmpty() const { return !state_; }

std::string Widget::text() const { return internal::readText(state_, &TCWindowSuite::GetText); }

void Widget::setText(const std::string& text) { internal::writeText(state_, &TCWindowSuite::SetText, text); }

std::string Widget::tooltip() const { return internal::readText(state_, &TCWindowSuite::GetTooltip); }

void Widget::setTooltip(const std::string& tooltip) {
  internal::writeText(state_, &TCWindowSuite::SetTooltip, tooltip);
}

bool Widget::enabled() const { return internal::readFlag(state_, &TCWindowSuite::IsEnabled); }

void Widget::setEnabled(bool enabled) { internal::writeFlag(state_, &TCWindowSuite::SetEnabled, enabled); }

bool Widget::visible() const { return internal::readFlag(state_, &TCWindowSuite::IsVisible); }

void Widget::setVisible(bool visible) { internal::writeFlag(state_, &TCWindowSuite::SetVisible, visible); }

Rect Widget::frame() const {
  Rect frame;
  withWidget(state_, [&](const TCWindowSuite& suite, TCWidgetRef ref) {
    // On failure frame keeps its default Rect.
    TCRect hostFrame{0, 0, 0, 0};
    if (suite.GetFrame(ref, &hostFrame) == kSPNoError) frame = internal::fromHostRect(hostFrame);
  });
  return frame;
}

void Widget::setOrigin(const Point& origin) {
  if (isEmpty()) return;
  // This is a read-modify-write: the current size is kept and only the origin is replaced.
  Rect changed = frame();
  changed.origin = origin;
  storeFrame(state_, changed);
}

void Widget::setWidth(double width) {
  if (isEmpty()) return;
  // The height is kept. For example, a 100 by 20 widget given setWidth(150) becomes 150 by 20 at
  // the same origin.
  setSize(Size(width, frame().size.height));
}

void Widget::setSize(const Size& size) {
  if (isEmpty()) return;
  // The origin is kept. If the frame could not be read, the default Rect's origin is written back.
  Rect changed = frame();
  changed.size = size;
  storeFrame(state_, changed);
}

void Widget::focus() {
  // Focus and Unfocus go straight to the host; their return codes are ignored.
  withWidget(state_, [](const TCWindowSuite& suite, TCWidgetRef ref) { suite.Focus(ref); });
}

void Widget::unfocus() {
  withWidget(state_, [](const TCWindowSuite& suite, TCWidgetRef ref) { suite.Unfocus(ref); });
}

}  // namespace core
}  // namespace hdi
