// Modal and floating dialogs.
#include "WindowObjects.h"

namespace hdi {
namespace core {

namespace {

// The kit's own texts of a modal dialog's button row.
const char* const kDefaultButtonText = "OK";
const char* const kCancelButtonText = "Cancel";

}  // namespace

// ---- ModalDialog ----

ModalDialog::ButtonOptions::ButtonOptions() = default;

// Copies both callbacks through copyCallback rather than keeping the caller's objects.
ModalDialog::ButtonOptions::ButtonOptions(const Callback& onDefault, const Callback& onCancel)
    : defaultCallback(internal::copyCallback(onDefault)),
      cancelCallback(internal::copyCallback(onCancel)) {}

// A button row exists when at least one of the two callbacks is set.
bool ModalDialog::ButtonOptions::hasButtons() const { return defaultCallback || cancelCallback; }

ModalDialog::ModalDialog() = default;

ModalDialog::ModalDialog(const std::string& title, const Size& size)
    : state_(internal::createWindow<State>(kTCModalDialogWindow, title, size, 0, nullptr)) {}

ModalDialog::ModalDialog(const std::string& title, const Size& size, const ButtonOptions& buttons)
    : ModalDialog(title, size) {
  // Without either callback the host is never asked for buttons.
  if (!buttons.hasButtons()) return;
  state_->defaultButton = buttons.defaultCallback;
  state_->cancelButton = buttons.cancelCallback;
  const TCWindowSuite* suite = internal::windowSuite();
  if (suite && state_->ref) {
    // A null text leaves that button out, so the host shows only the buttons that have callbacks.
    suite->SetDialogButtons(state_->ref, buttons.defaultCallback ? kDefaultButtonText : nullptr,
                            buttons.cancelCallback ? kCancelButtonText : nullptr);
  }
}

bool ModalDialog::isEmpty() const { return !state_; }
std::string ModalDialog::title() const { return state_ ? state_->title() : std::string(); }

void ModalDialog::setTitle(const std::string& title) {
  const TCWindowSuite* suite = internal::windowSuite();
  // Goes only through the host. An empty handle or a window without a host reference changes
  // nothing.
  if (suite && state_ && state_->ref) suite->SetWindowTitle(state_->ref, title.c_str());
}

void ModalDialog::addWidget(const Widget& widget) {
  if (state_) state_->addWidget(widget);
}

void ModalDialog::setSize(const Size& size) {
  if (state_) state_->setSize(size);
}

Rect ModalDialog::frame() const { return state_ ? state_->frame() : Rect(); }

void ModalDialog::showModal() {
  const TCWindowSuite* suite = internal::windowSuite();
  if (!suite || !state_ || !state_->ref) return;
  auto keepAlive = state_;  // a handler may drop the last other handle while the loop runs
  // Cleared before every run, so a dismiss from an earlier run cannot suppress this run's cancel
  // callback.
  keepAlive->endedByKit = false;
  // When the host fails to run the loop, no callback runs.
  if (suite->RunModal(keepAlive->ref) != kSPNoError) return;
  // The host ends the loop for the close box without any button; as on the real platform, the close
  // box is the cancel button. A dialog destroyed meanwhile runs nothing.
  if (!keepAlive->endedByKit && keepAlive->ref) internal::runCallback(keepAlive->cancelButton);
}

void ModalDialog::dismiss() {
  const TCWindowSuite* suite = internal::windowSuite();
  if (!suite || !state_ || !state_->ref) return;
  // Must be set before EndModal so that showModal can tell a kit ending from the close box.
  state_->endedByKit = true;
  suite->EndModal(state_->ref);
}

// Keeps state_, so isEmpty still reports false after this call.
void ModalDialog::destroyPlatformDialog() {
  if (state_) state_->destroy();
}

// ---- FloatingDialog ----

FloatingDialog::FloatingDialog() = default;

FloatingDialog::FloatingDialog(const std::string& title, const Size& size)
    : state_(internal::createWindow<State>(kTCFloatingDialogWindow, title, size, 0, nullptr)) {}

bool FloatingDialog::isEmpty() const { return !state_; }

void FloatingDialog::addWidget(const Widget& widget) {
  if (state_) state_->addWidget(widget);
}

void FloatingDialog::setSize(const Size& size) {
  if (state_) state_->setSize(size);
}

Rect FloatingDialog::frame() const { return state_ ? state_->frame() : Rect(); }
// An empty handle reports not shown.
bool FloatingDialog::isShown() const { return state_ && state_->isShown(); }

void FloatingDialog::show() {
  if (state_) state_->show(true);
}

void FloatingDialog::hide() {
  if (state_) state_->show(false);
}

void FloatingDialog::destroyPlatformDialog() {
  if (state_) state_->destroy();
}

}  // namespace core
}  // namespace hdi
