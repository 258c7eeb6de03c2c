// Widgets. Each is a handle sharing one kit widget; an empty handle does nothing and reads as empty.
// Frames are in the coordinates of the window the widget is added to.
#pragma once

#include <memory>
#include <string>

#include "hdicore/Callback.h"
#include "hdicore/Geometry.h"
#include "hdicore/ImageIDs.h"

namespace hdi {
namespace core {

// Default heights of widgets made from an origin and a width.
constexpr double kTextButtonHeight = 21;
constexpr double kTextLabelHeight = 16;
constexpr double kCheckboxHeight = 18;
constexpr double kTextFieldHeight = 22;

class Widget {
 public:
  Widget();
  virtual ~Widget();

  bool isEmpty() const;
  std::string text() const;
  void setText(const std::string& text);  // runs no value-changed or value-changing callback
  std::string tooltip() const;
  void setTooltip(const std::string& tooltip);
  bool enabled() const;
  void setEnabled(bool enabled);
  bool visible() const;
  void setVisible(bool visible);
  void setOrigin(const Point& origin);
  void setWidth(double width);
  void setSize(const Size& size);
  // The frame the host holds.
  Rect frame() const;
  // Takes the keyboard focus.
  void focus();
  // Hands the keyboard focus back to the document window.
  void unfocus();

  struct State;
  std::shared_ptr<State> state() const { return state_; }

 protected:
  explicit Widget(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

class Button : public Widget {
 public:
  enum Style { CancelStyle = 10, DefaultStyle = 20, NormalStyle = 30 };

  Button();
  // A text button of the kit's height.
  Button(const Point& origin, const std::string& text, double width);
  // An image button.
  Button(const Rect& frame, const ImageWithRolloverIDs& images);

  // Runs on each click (mouse released).
  void setClickCallback(const Callback& callback);
  // Runs on the second press of a double click.
  void setSecondClickCallback(const Callback& callback);
  int style() const;
  void setStyle(int style);
  void setImageIDs(const ImageWithRolloverIDs& images);
};

class TextField;

class Label : public Widget {
 public:
  Label();
  Label(const Point& origin, const std::string& text, double width);
  Label(const Rect& frame, const ImageWithRolloverIDs& images);

  void setClickCallback(const Callback& callback);
  void setSecondCallback(const Callback& callback);
  // Ties the label to a field (a click on the label focuses the field).
  void associateTextField(const TextField& field);
};

class Checkbox : public Widget {
 public:
  enum State { Unchecked = 0, Checked = 1, Mixed = -1 };

  Checkbox();
  // Built unchecked.
  Checkbox(const Point& origin, const std::string& text, double width);

  // 1 checked, 0 unchecked, -1 mixed.
  int state() const;
  void setChecked(bool checked);
  void setState(int state);
  // Runs after a click changed the state.
  void setClickCallback(const Callback& callback);
};

class TextField : public Widget {
 public:
  enum Alignment { LeftAlignment = 10, CenterAlignment = 20, RightAlignment = 30 };

  TextField();
  TextField(const Point& origin, const std::string& text, double width);

  // Runs when the field loses the keyboard focus, and on Enter outside a modal dialog, also when the
  // text did not change.
  void setValueChangedCallback(const Callback& callback);
  // Runs after each change the user makes (typing, deleting, pasting).
  void setValueChangingCallback(const Callback& callback);
  // The character the last typed key produced (control characters included); "" before the first.
  std::string lastKeyString() const;
  int alignment() const;
  void setAlignment(int alignment);
};

class TextView : public Widget {
 public:
  TextView();
  TextView(const Rect& frame, const std::string& text, bool editable);
  bool editable() const;
};

class WebView : public Widget {
 public:
  WebView();
  explicit WebView(const Rect& frame);

  // Starts loading and returns at once.
  void loadURL(const std::string& url);
  std::string currentURL() const;
  void reload();
  // One page through the history; nothing when there is none in that direction.
  void goBack();
  void goForward();
};

}  // namespace core
}  // namespace hdi
