// Panels and their flyout menus.
#include "WindowObjects.h"

namespace hdi {
namespace core {

// ---- PopupEntry ----

PopupEntry::PopupEntry() = default;

// Copies of an entry share this state, so setText on one copy changes the text every copy reports.
PopupEntry::PopupEntry(const std::string& id, const std::string& text, void* userData, bool enabled)
    : state_(std::make_shared<State>()) {
  state_->id = id;
  state_->text = text;
  state_->userData = userData;
  state_->enabled = enabled;
}

bool PopupEntry::isEmpty() const { return !state_; }
std::string PopupEntry::id() const { return state_ ? state_->id : std::string(); }
std::string PopupEntry::text() const { return state_ ? state_->text : std::string(); }

void PopupEntry::setText(const std::string& text) {
  // Only the stored text changes; the host menu shows it after Flyout::update or another rebuild.
  if (state_) state_->text = text;
}

void* PopupEntry::userData() const { return state_ ? state_->userData : nullptr; }
bool PopupEntry::enabled() const { return state_ && state_->enabled; }

// ---- Flyout ----

void Flyout::State::rebuild() const {
  // The panel link is weak: a flyout that is not attached, or whose panel is gone, rebuilds
  // nothing.
  auto window = panel.lock();
  const TCWindowSuite* suite = internal::windowSuite();
  if (!window || !window->ref || !suite) return;
  std::vector<const char*> texts;
  std::vector<AIBoolean> enabled;
  for (const PopupEntry& entry : entries) {
    // These pointers refer to the entries' own strings and stay valid for the call below. state()
    // is non-null because pushEntry refuses empty entries.
    texts.push_back(entry.state()->text.c_str());
    // AIBoolean is used rather than bool because std::vector<bool> offers no data() pointer for
    // the suite.
    enabled.push_back(entry.enabled());
  }
  // The whole menu is replaced each time, in push order, so an entry's position is its place in
  // entries.
  suite->SetFlyoutEntries(window->ref, static_cast<int32_t>(texts.size()), texts.data(), enabled.data());
}

// Unlike the other handles, a default Flyout already has state and can take entries.
Flyout::Flyout() : state_(std::make_shared<State>()) {}

bool Flyout::isEmpty() const { return !state_; }

void Flyout::pushEntry(const PopupEntry& entry) {
  if (!state_ || entry.isEmpty()) return;
  // Each push resends every entry to the host.
  state_->entries.push_back(entry);
  state_->rebuild();
}

std::vector<PopupEntry> Flyout::entries() const { return state_ ? state_->entries : std::vector<PopupEntry>(); }

void Flyout::setItemSelectedCallback(const Callback& callback) {
  if (state_) state_->itemSelected = internal::copyCallback(callback);
}

std::string Flyout::selectedEntryID() const { return state_ ? state_->selectedEntryID : std::string(); }

void Flyout::update() {
  if (state_) state_->rebuild();
}

// ---- Panel ----

Panel::Panel() = default;

Panel::Panel(const std::string& title, const Size& size, bool resizableHorizontally, bool resizableVertically,
             const ImageIDs& icon)
    : state_(internal::createWindow<State>(
          kTCPanelWindow, title, size,
          (resizableHorizontally ? kTCResizableHorizontally : 0) | (resizableVertically ? kTCResizableVertically : 0),
          &icon)) {}

bool Panel::isEmpty() const { return !state_; }
std::string Panel::title() const { return state_ ? state_->title() : std::string(); }

void Panel::addWidget(const Widget& widget) {
  if (state_) state_->addWidget(widget);
}

void Panel::setSize(const Size& size) {
  if (state_) state_->setSize(size);
}

Rect Panel::frame() const { return state_ ? state_->frame() : Rect(); }
bool Panel::isShown() const { return state_ && state_->isShown(); }

void Panel::setVisible(bool visible) {
  if (state_) state_->show(visible);
}

void Panel::show() { setVisible(true); }
void Panel::hide() { setVisible(false); }

void Panel::setFlyout(const Flyout& flyout) {
  if (!state_ || flyout.isEmpty()) return;
  // The old flyout is detached first, so its later rebuilds stop writing into this panel's menu.
  if (auto previous = state_->flyout.state()) previous->panel.reset();
  state_->flyout = flyout;
  flyout.state()->panel = state_;
  // The entries pushed before attaching appear only through this rebuild.
  flyout.state()->rebuild();
}

Flyout Panel::flyout() const { return state_ ? state_->flyout : Flyout(); }

void Panel::setSizeConstraint(const Size& minimum) {
  const TCWindowSuite* suite = internal::windowSuite();
  // Does nothing while the panel has no host window.
  if (suite && state_ && state_->ref) suite->SetWindowMinimumSize(state_->ref, minimum.width, minimum.height);
}

void Panel::setResizeCallback(const Callback& callback) {
  if (state_) state_->resize = internal::copyCallback(callback);
}

void Panel::destroyPlatformPanel() {
  if (state_) state_->destroy();
}

}  // namespace core
}  // namespace hdi
