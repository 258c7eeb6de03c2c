// The text of a field being edited: a caret and a selection over UTF-8 text, moved a character at a time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace aihost {

class EditableText {
 public:
  const std::string& text() const { return text_; }
  // Replaces the text; the caret goes to its end.
  void setText(const std::string& text);

  // Each returns true when the text changed.
  bool replaceSelection(const std::string& inserted);
  bool deleteBackward();  // Backspace: the selection, else the character before the caret
  bool deleteForward();   // Delete: the selection, else the character after the caret

  void moveToStart();
  void moveToEnd();
  void moveLeft();
  void moveRight();
  void selectAll();

  // The UTF-8 characters of text, one string each.
  static std::vector<std::string> characters(const std::string& text);

 private:
  size_t selectionStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
  size_t selectionEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
  size_t previousBoundary(size_t position) const;
  size_t nextBoundary(size_t position) const;
  bool eraseRange(size_t start, size_t end);

  std::string text_;
  size_t caret_ = 0;   // byte offsets, always on character boundaries
  size_t anchor_ = 0;  // the other end of the selection; equal to caret_ when nothing is selected
};

}  // namespace aihost
