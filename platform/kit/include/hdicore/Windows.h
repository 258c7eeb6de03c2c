// Windows: panels with a flyout menu, modal and floating dialogs. Handles share one kit window;
// destroying the platform window twice does nothing the second time, the handle stays.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hdicore/Callback.h"
#include "hdicore/Geometry.h"
#include "hdicore/ImageIDs.h"
#include "hdicore/Widgets.h"

namespace hdi {
namespace core {

class PopupEntry {
 public:
  PopupEntry();
  PopupEntry(const std::string& id, const std::string& text, void* userData = nullptr, bool enabled = true);
  bool isEmpty() const;
  std::string id() const;
  std::string text() const;
  void setText(const std::string& text);  // shown after the flyout's update()
  void* userData() const;
  bool enabled() const;

  struct State;
  std::shared_ptr<State> state() const { return state_; }

 private:
  std::shared_ptr<State> state_;
};

class Flyout {
 public:
  Flyout();  // a new, empty flyout menu
  bool isEmpty() const;
  void pushEntry(const PopupEntry& entry);
  // Handles on the entries themselves.
  std::vector<PopupEntry> entries() const;
  void setItemSelectedCallback(const Callback& callback);
  // The id of the entry just chosen, while the callback runs.
  std::string selectedEntryID() const;
  // Rebuilds the host menu from the entries.
  void update();

  struct State;
  std::shared_ptr<State> state() const { return state_; }

 private:
  std::shared_ptr<State> state_;
};

class Panel {
 public:
  Panel();
  Panel(const std::string& title, const Size& size, bool resizableHorizontally, bool resizableVertically,
        const ImageIDs& icon);
  bool isEmpty() const;
  std::string title() const;
  void addWidget(const Widget& widget);
  void setSize(const Size& size);
  Rect frame() const;
  bool isShown() const;
  void setVisible(bool visible);
  void show();
  void hide();
  void setFlyout(const Flyout& flyout);
  Flyout flyout() const;
  // The smallest size the user may give the panel.
  void setSizeConstraint(const Size& minimum);
  // Runs after the panel's size changed.
  void setResizeCallback(const Callback& callback);
  void destroyPlatformPanel();

  struct State;
  std::shared_ptr<State> state() const { return state_; }

 private:
  std::shared_ptr<State> state_;
};

class ModalDialog {
 public:
  // A default and a cancel button with the kit's own texts; each dismisses the dialog after its callback.
  // The dialog's close box is the cancel button: its callback runs once the dialog has closed.
  struct ButtonOptions {
    ButtonOptions();
    ButtonOptions(const Callback& defaultCallback, const Callback& cancelCallback);
    bool hasButtons() const;
    std::shared_ptr<Callback> defaultCallback;
    std::shared_ptr<Callback> cancelCallback;
  };

  ModalDialog();
  ModalDialog(const std::string& title, const Size& size);
  // size is the content; the kit adds its button row below.
  ModalDialog(const std::string& title, const Size& size, const ButtonOptions& buttons);
  bool isEmpty() const;
  std::string title() const;
  void setTitle(const std::string& title);
  void addWidget(const Widget& widget);
  void setSize(const Size& size);
  Rect frame() const;
  // Runs a nested loop on the main thread until the dialog is dismissed.
  void showModal();
  // Ends the modal loop once the running handler returns.
  void dismiss();
  void destroyPlatformDialog();

  struct State;
  std::shared_ptr<State> state() const { return state_; }

 private:
  std::shared_ptr<State> state_;
};

class FloatingDialog {
 public:
  FloatingDialog();
  FloatingDialog(const std::string& title, const Size& size);
  bool isEmpty() const;
  void addWidget(const Widget& widget);
  void setSize(const Size& size);
  Rect frame() const;
  bool isShown() const;
  void show();
  void hide();
  void destroyPlatformDialog();

  struct State;
  std::shared_ptr<State> state() const { return state_; }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace core
}  // namespace hdi
