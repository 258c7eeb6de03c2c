// What a user would have seen, line by line; aihost prints it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace aihost {

class Transcript {
 public:
  void add(const std::string& line);
  const std::vector<std::string>& lines() const { return lines_; }
  // Echo every new line to a stream as it is added (aihost); null to stop.
  void echoTo(std::ostream* out) { echo_ = out; }
  void clear() { lines_.clear(); }

  // text as one transcript line: backslash, line feed, carriage return and tab written as \\, \n, \r, \t.
  static std::string oneLine(const std::string& text);

 private:
  std::vector<std::string> lines_;
  std::ostream* echo_ = nullptr;
};

}  // namespace aihost
