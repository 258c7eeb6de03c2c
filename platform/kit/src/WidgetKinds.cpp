// Buttons, labels, check boxes, text fields, text views and web views over the host's window suite.
#include "WindowObjects.h"

namespace hdi {
namespace core {

using internal::readFlag;
using internal::readInteger;
using internal::readText;
using internal::withWidget;
using internal::writeFlag;
using internal::writeInteger;

namespace {

// Frame for the text-based widgets: the caller's origin and width with a fixed height for each
// kind. For example, origin (10, 20) and width 80 with kTextButtonHeight give a rect at (10, 20),
// 80 wide and kTextButtonHeight tall.
Rect textWidgetFrame(const Point& origin, double width, double height) {
  return Rect(origin, Size(width, height));
}

// Stores the kit's own shared copy of callback in the member named by slot, replacing any earlier
// copy. A state whose host ref is null still keeps the callback; only a missing state, as in a
// default-constructed handle, skips the store.
void setCallback(const std::shared_ptr<Widget::State>& widget, std::shared_ptr<Callback> Widget::State::*slot,
                 const Callback& callback) {
  if (widget) (*widget).*slot = internal::copyCallback(callback);
}

// Hands the images' ID array to the host widget; withWidget skips the call when there is no host
// object or window suite.
void writeImages(const std::shared_ptr<Widget::State>& widget, const ImageIDs& images) {
  withWidget(widget, [&](const TCWindowSuite& suite, TCWidgetRef ref) { suite.SetImageIDs(ref, images.ids().data()); });
}

// Runs one argument-less suite call on the host widget; the AIErr it returns is dropped.
void webViewAction(const std::shared_ptr<Widget::State>& widget, AIErr (*TCWindowSuite::*action)(TCWidgetRef)) {
  withWidget(widget, [&](const TCWindowSuite& suite, TCWidgetRef ref) { (suite.*action)(ref); });
}

}  // namespace

// ---- Button ----

Button::Button() = default;

// Text buttons take the caller's width but a fixed height, and no images.
Button::Button(const Point& origin, const std::string& text, double width)
    : Widget(internal::createWidget(kTCTextButtonWidget, textWidgetFrame(origin, width, kTextButtonHeight), text,
                                    nullptr)) {}

// Image buttons use the whole frame given, with empty text and the images handed on to
// createWidget.
Button::Button(const Rect& frame, const ImageWithRolloverIDs& images)
    : Widget(internal::createWidget(kTCImageButtonWidget, frame, "", &images)) {}

void Button::setClickCallback(const Callback& callback) { setCallback(state_, &State::click, callback); }

void Button::setSecondClickCallback(const Callback& callback) {
  setCallback(state_, &State::secondClick, callback);
}

// 0 is the fallback when there is no host widget or window suite.
int Button::style() const { return readInteger(state_, &TCWindowSuite::GetStyle, 0); }

void Button::setStyle(int style) { writeInteger(state_, &TCWindowSuite::SetStyle, style); }

void Button::setImageIDs(const ImageWithRolloverIDs& images) { writeImages(state_, images); }

// ---- Label ----

Label::Label() = default;

// Text labels take a fixed height of kTextLabelHeight, the same way text buttons do.
Label::Label(const Point& origin, const std::string& text, double width)
    : Widget(internal::createWidget(kTCTextLabelWidget, textWidgetFrame(origin, width, kTextLabelHeight), text,
                                    nullptr)) {}

Label::Label(const Rect& frame, const ImageWithRolloverIDs& images)
    : Widget(internal::createWidget(kTCImageLabelWidget, frame, "", &images)) {}

void Label::setClickCallback(const Callback& callback) { setCallback(state_, &State::click, callback); }

void Label::setSecondCallback(const Callback& callback) { setCallback(state_, &State::secondClick, callback); }

// Returns quietly when the field has no state or no host object; withWidget does the same for this
// label.
void Label::associateTextField(const TextField& field) {
  const auto fieldState = field.state();
  if (!fieldState || !fieldState->ref) return;
  withWidget(state_, [&](const TCWindowSuite& suite, TCWidgetRef ref) { suite.AssociateField(ref, fieldState->ref); });
}

// ---- Checkbox ----

Checkbox::Checkbox() = default;

Checkbox::Checkbox(const Point& origin, const std::string& text, double width)
    : Widget(internal::createWidget(kTCCheckboxWidget, textWidgetFrame(origin, width, kCheckboxHeight), text,
                                    nullptr)) {}

// Unchecked is the fallback when there is no host widget or window suite.
int Checkbox::state() const { return readInteger(state_, &TCWindowSuite::GetState, Unchecked); }

// Maps the bool onto the two named states; any other integer state can only be set through
// setState.
void Checkbox::setChecked(bool checked) { setState(checked ? Checked : Unchecked); }

void Checkbox::setState(int state) { writeInteger(state_, &TCWindowSuite::SetState, state); }

void Checkbox::setClickCallback(const Callback& callback) { setCallback(state_, &Widget::State::click, callback); }

// ---- TextField ----

TextField::TextField() = default;

TextField::TextField(const Point& origin, const std::string& text, double width)
    : Widget(internal::createWidget(kTCTextFieldWidget, textWidgetFrame(origin, width, kTextFieldHeight), text,
                                    nullptr)) {}

// runWidgetEvent runs this for kTCValueChangedEvent, and valueChanging for kTCValueChangingEvent.
void TextField::setValueChangedCallback(const Callback& callback) {
  setCallback(state_, &State::valueChanged, callback);
}

void TextField::setValueChangingCallback(const Callback& callback) {
  setCallback(state_, &State::valueChanging, callback);
}

std::string TextField::lastKeyString() const { return readText(state_, &TCWindowSuite::GetLastKeyString); }

int TextField::alignment() const { return readInteger(state_, &TCWindowSuite::GetAlignment, 0); }

void TextField::setAlignment(int alignment) { writeInteger(state_, &TCWindowSuite::SetAlignment, alignment); }

// ---- TextView ----

TextView::TextView() = default;

// The editable flag is written after creation because createWidget takes no such argument. Without
// a host widget the write is skipped.
TextView::TextView(const Rect& frame, const std::string& text, bool editable)
    : Widget(internal::createWidget(kTCTextViewWidget, frame, text, nullptr)) {
  writeFlag(state_, &TCWindowSuite::SetEditable, editable);
}

bool TextView::editable() const { return readFlag(state_, &TCWindowSuite::IsEditable); }

// ---- WebView ----

WebView::WebView() = default;

// A web view has no text; its page comes from loadURL.
WebView::WebView(const Rect& frame) : Widget(internal::createWidget(kTCWebViewWidget, frame, "", nullptr)) {}

void WebView::loadURL(const std::string& url) { internal::writeText(state_, &TCWindowSuite::LoadURL, url); }

std::string WebView::currentURL() const { return readText(state_, &TCWindowSuite::GetCurrentURL); }

// reload, goBack and goForward all go through webViewAction, so each does nothing without a host
// widget.
void WebView::reload() { webViewAction(state_, &TCWindowSuite::Reload); }

void WebView::goBack() { webViewAction(state_, &TCWindowSuite::GoBack); }

void WebView::goForward() { webViewAction(state_, &TCWindowSuite::GoForward); }

}  // namespace core
}  // namespace hdi
