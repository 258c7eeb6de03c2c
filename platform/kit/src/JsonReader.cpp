#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <utility>
#include <vector>

#include "hdicore/JsonDialect.h"

namespace hdi {
namespace json {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Line ends become CRLF throughout, stray carriage returns go: the file is taken line by line.
std::string joinLines(const std::string& text) {
  std::string joined;
  joined.reserve(text.size() + text.size() / 16);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    for (size_t i = start; i < end; ++i) {
      if (text[i] != '\r') joined += text[i];
    }
    joined += "\r\n";
    start = end + 1;
  }
  return joined;
}

// One open object or array. In an object the member stays open until a comma: a key waits for its
// value, and values after the first one for the same key are dropped.
struct Frame {
  explicit Frame(bool object) : node(object ? Node::object() : Node::array()) {}

  bool acceptsColon() const { return node.isObject() && haveKey && !colonSeen && !valueSeen; }

  void takeString(std::string bytes) {
    if (node.isObject() && !(haveKey && colonSeen)) {
      // A key, or a further key after one that had no colon (the earlier key is then lost).
      key = std::move(bytes);
      haveKey = true;
      colonSeen = false;
      valueSeen = false;
      return;
    }
    takeValue(Node::string(std::move(bytes)));
  }

  void takeValue(Node value) {
    if (node.isArray()) {
      node.append(std::move(value));
    } else if (haveKey) {
      node.insert(key, std::move(value));
      valueSeen = true;
    }
  }

  void endMember() {
    haveKey = false;
    colonSeen = false;
    valueSeen = false;
  }

  Node node;
  std::string key;
  bool haveKey = false;
  bool colonSeen = false;
  bool valueSeen = false;
};

class Reader {
 public:
  explicit Reader(std::string text) : text_(std::move(text)) {}

  bool read(Node& root) {
    while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
    if (pos_ >= text_.size() || text_[pos_] != '{') return false;
    while (pos_ < text_.size()) {
      if (!step()) return false;
    }
    if (!stack_.empty() || !rootClosed_) return false;
    root = std::move(result_);
    return true;
  }

 private:
  bool step() {
    const char c = text_[pos_];
    switch (c) {
      case '"':
        takeString(readString());
        return true;
      case ',':
        if (!stack_.empty()) stack_.back().endMember();
        ++pos_;
        return true;
      case ':':
        if (stack_.empty() || !stack_.back().acceptsColon()) return false;
        stack_.back().colonSeen = true;
        ++pos_;
        return true;
      case '{':
      case '[':
        // Also bounds the containers read and dropped after the root.
        if (stack_.size() >= static_cast<size_t>(kMaxNesting)) return false;
        stack_.emplace_back(c == '{');
        ++pos_;
        return true;
      case '}':
      case ']':
        return closeContainer(c == '}');
      default:
        break;
    }
    if (c == '-' || c == '.' || isDigit(c)) {
      takeValue(readNumber());
      return true;
    }
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == 't' || lower == 'f' || lower == 'n') {
      Node literal;
      if (!readLiteral(lower, literal)) return false;
      takeValue(std::move(literal));
      return true;
    }
    ++pos_;  // anything else, white space included, is not looked at
    return true;
  }

  bool closeContainer(bool object) {
    if (stack_.empty() || stack_.back().node.isObject() != object) return false;
    Node closed = std::move(stack_.back().node);
    stack_.pop_back();
    ++pos_;
    if (!stack_.empty()) {
      stack_.back().takeValue(std::move(closed));
    } else if (!rootClosed_) {
      result_ = std::move(closed);
      rootClosed_ = true;
    }  // containers after the root are read and dropped
    return true;
  }

  // Values outside every container (after the root) are ignored.
  void takeString(std::string bytes) {
    if (!stack_.empty()) stack_.back().takeString(std::move(bytes));
  }

  void takeValue(Node value) {
    if (!stack_.empty()) stack_.back().takeValue(std::move(value));
  }

  // From the opening quote to the next quote that is not escaped, or to the end of the text.
  std::string readString() {
    std::string bytes;
    ++pos_;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        break;
      }
      if (c == '\\' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == '"' || text_[pos_ + 1] == '\\')) {
        bytes += text_[pos_ + 1];
        pos_ += 2;
        continue;
      }
      bytes += c;
      ++pos_;
    }
    return bytes;
  }

  // Digits and points after a first "-", "." or digit; no exponent, no "+".
  Node readNumber() {
    const size_t start = pos_++;
    while (pos_ < text_.size() && (isDigit(text_[pos_]) || text_[pos_] == '.')) ++pos_;
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    const char* point = std::find(first, last, '.');
    if (point == last) {
      int64_t value = 0;
      if (std::from_chars(first, last, value).ec == std::errc::result_out_of_range) {
        value = *first == '-' ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
      }
      return Node::integer(value);
    }
    // Read up to a second point; what follows it is dropped.
    const char* secondPoint = std::find(point + 1, last, '.');
    double value = 0.0;
    if (std::from_chars(first, secondPoint, value, std::chars_format::fixed).ec == std::errc::result_out_of_range) {
      // Too large with a digit other than 0 before the point, otherwise too small.
      const bool negative = *first == '-';
      const bool large = std::find_if(first, point, [](char d) { return d >= '1' && d <= '9'; }) != point;
      value = large ? std::numeric_limits<double>::max() : 0.0;
      if (negative) value = -value;
    }
    return Node::real(value);
  }

  bool readLiteral(char lower, Node& literal) {
    const char* word = lower == 't' ? "true" : lower == 'f' ? "false" : "null";
    for (const char* expected = word; *expected; ++expected, ++pos_) {
      if (pos_ >= text_.size() || std::tolower(static_cast<unsigned char>(text_[pos_])) != *expected) return false;
    }
    if (lower == 'n') {
      literal = Node();
    } else {
      literal = Node::boolean(lower == 't');
    }
    return true;
  }

  std::string text_;
  size_t pos_ = 0;
  std::vector<Frame> stack_;
  Node result_;
  bool rootClosed_ = false;
};

}  // namespace

bool readText(const std::string& text, Node& root) { return Reader(joinLines(text)).read(root); }

}  // namespace json
}  // namespace hdi
