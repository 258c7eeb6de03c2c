// What a user would have seen, line by line; aihost prints it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace aihost {

class Transcript {
 public:
  // line is built of the host's own words and of parts escaped by oneLine; a control character or a byte
  // that is not UTF-8 left in it is escaped all the same (its backslashes are not).
  void add(const std::string& line);
  const std::vector<std::string>& lines() const { return lines_; }
  // Echo every new line to a stream as it is added (aihost); null to stop.
  void echoTo(std::ostream* out) { echo_ = out; }
  void clear() { lines_.clear(); }

  // text as one transcript line that is safe to print: backslash, line feed, carriage return and tab
  // written as \\, \n, \r, \t; any other C0 control and DEL as \xNN, a C1 control as \u00NN, and each
  // byte that is not well-formed UTF-8 as \xNN. Printable text, UTF-8 included, stays as it is.
  static std::string oneLine(const std::string& text);

 private:
  std::vector<std::string> lines_;
  std::ostream* echo_ = nullptr;
};

// text in double quotes for a transcript line, escaped by oneLine.
inline std::string quoted(const std::string& text) { return "\"" + Transcript::oneLine(text) + "\""; }
// text in double quotes for an error message or a problem: left as it is, since the whole message is
// escaped by oneLine where it is printed.
inline std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

}  // namespace aihost
