#include "aihost/Transcript.h"

namespace aihost {

void Transcript::add(const std::string& line) {
  lines_.push_back(line);
  if (echo_) *echo_ << line << std::endl;
}

std::string Transcript::oneLine(const std::string& text) {
  std::string line;
  line.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\': line += "\\\\"; break;
      case '\n': line += "\\n"; break;
      case '\r': line += "\\r"; break;
      case '\t': line += "\\t"; break;
      default: line += c;
    }
  }
  return line;
}

}  // namespace aihost
