/*
 * Edits UTF-8 text with a caret and an anchor that stay on character boundaries. Moves and
 * deletions step over continuation bytes through previousBoundary and nextBoundary. Each edit
 * collapses the selection to a caret.
 */
#include "EditableText.h"

namespace aihost {

namespace {

// Bytes of the form 10xxxxxx continue a character that an earlier byte began.
bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

void EditableText::setText(const std::string& text) {
  text_ = text;
  moveToEnd();
}

bool EditableText::replaceSelection(const std::string& inserted) {
  const size_t start = selectionStart();
  const size_t end = selectionEnd();
  if (start == end && inserted.empty()) return false;
  // Compares the old selection with inserted, so replacing a selected "a" with "a" returns false
  // even though the caret still moves past it.
  const bool changed = text_.compare(start, end - start, inserted) != 0;
  text_.replace(start, end - start, inserted);
  caret_ = anchor_ = start + inserted.size();
  return changed;
}

bool EditableText::deleteBackward() {
  if (selectionStart() != selectionEnd()) return eraseRange(selectionStart(), selectionEnd());
  return eraseRange(previousBoundary(caret_), caret_);
}

bool EditableText::deleteForward() {
  if (selectionStart() != selectionEnd()) return eraseRange(selectionStart(), selectionEnd());
  return eraseRange(caret_, nextBoundary(caret_));
}

void EditableText::moveToStart() { caret_ = anchor_ = 0; }
void EditableText::moveToEnd() { caret_ = anchor_ = text_.size(); }
// With a selection, the arrows go to its edge, as desktop fields do.
void EditableText::moveLeft() {
  caret_ = anchor_ = selectionStart() != selectionEnd() ? selectionStart() : previousBoundary(caret_);
}

void EditableText::moveRight() {
  caret_ = anchor_ = selectionStart() != selectionEnd() ? selectionEnd() : nextBoundary(caret_);
}

void EditableText::selectAll() {
  anchor_ = 0;
  caret_ = text_.size();
}

std::vector<std::string> EditableText::characters(const std::string& text) {
  std::vector<std::string> characters;
  for (char c : text) {
    // A continuation byte with nothing before it becomes a character of its own.
    if (continuationByte(c) && !characters.empty()) {
      characters.back() += c;
    } else {
      characters.emplace_back(1, c);
    }
  }
  return characters;
}

size_t EditableText::previousBoundary(size_t position) const {
  if (position == 0) return 0;
  --position;
  while (position > 0 && continuationByte(text_[position])) --position;
  return position;
}

size_t EditableText::nextBoundary(size_t position) const {
  if (position >= text_.size()) return text_.size();
  ++position;
  while (position < text_.size() && continuationByte(text_[position])) ++position;
  return position;
}

bool EditableText::eraseRange(size_t start, size_t end) {
  caret_ = anchor_ = start;
  // The caret moves to start even when nothing is erased, which collapses any selection.
  if (start == end) return false;
  text_.erase(start, end - start);
  return true;
}

}  // namespace aihost
