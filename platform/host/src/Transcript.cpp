#include "aihost/Transcript.h"

#include <cstdint>
#include <cstdio>

#include "TextCoding.h"

namespace aihost {

namespace {

std::string hexEscape(const char* prefix, uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%s%0*x", prefix, digits, static_cast<unsigned>(value));
  return text;
}

// Every control character and every byte that is not well-formed UTF-8 in a visible form, so that no
// text from a document or a plug-in can drive the terminal; the backslash too when its escapes must
// stay unambiguous.
std::string visible(const std::string& text, bool escapeBackslash) {
  std::string line;
  line.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    uint32_t codePoint = 0;
    const size_t length = utf8SequenceAt(text, at, codePoint);
    if (length == 0) {
      line += hexEscape("\\x", static_cast<unsigned char>(text[at]), 2);
      ++at;
      continue;
    }
    switch (codePoint) {
      case '\\': line += escapeBackslash ? "\\\\" : "\\"; break;
      case '\n': line += "\\n"; break;
      case '\r': line += "\\r"; break;
      case '\t': line += "\\t"; break;
      default:
        if (codePoint < 0x20 || codePoint == 0x7F) line += hexEscape("\\x", codePoint, 2);
        else if (codePoint >= 0x80 && codePoint <= 0x9F) line += hexEscape("\\u", codePoint, 4);
        else line.append(text, at, length);
    }
    at += length;
  }
  return line;
}

}  // namespace

void Transcript::add(const std::string& line) {
  lines_.push_back(visible(line, false));
  if (echo_) *echo_ << lines_.back() << std::endl;
}

std::string Transcript::oneLine(const std::string& text) { return visible(text, true); }

}  // namespace aihost
