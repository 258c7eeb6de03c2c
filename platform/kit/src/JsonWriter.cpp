#include <charconv>

#include "hdicore/JsonDialect.h"

namespace hdi {
namespace json {

namespace {

const char kLineEnd[] = "\r\n";

void writeValue(const Node& node, int depth, std::string& out);

void writeTabs(int count, std::string& out) { out.append(static_cast<size_t>(count), '\t'); }

void writeNumber(double value, std::string& out) {
  // Fixed notation with 15 decimals as printf's "%.15lf" gives it, whatever the process locale.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 15);
  std::string text(buffer, result.ptr);
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  out += text;
}

void writeString(const std::string& bytes, std::string& out) {
  out += '"';
  for (char c : bytes) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

// Objects and arrays share one layout; only the brackets and the member prefix differ.
template <class Items, class WriteItem>
void writeContainer(const Items& items, char open, char close, int depth, std::string& out, WriteItem writeItem) {
  if (depth > 0) {
    out += kLineEnd;
    writeTabs(depth, out);
  }
  out += open;
  out += kLineEnd;
  bool first = true;
  for (const auto& item : items) {
    if (!first) {
      out += ',';
      out += kLineEnd;
    }
    first = false;
    writeTabs(depth + 1, out);
    writeItem(item);
  }
  out += kLineEnd;
  writeTabs(depth, out);
  out += close;
}

void writeValue(const Node& node, int depth, std::string& out) {
  switch (node.kind()) {
    case Node::Kind::Null:
      out += "null";
      break;
    case Node::Kind::Bool:
      out += node.boolValue() ? "true" : "false";
      break;
    case Node::Kind::Number:
      writeNumber(node.doubleValue(), out);
      break;
    case Node::Kind::String:
      writeString(node.stringValue(), out);
      break;
    case Node::Kind::Array:
      writeContainer(node.elements(), '[', ']', depth, out,
                     [&](const Node& element) { writeValue(element, depth + 1, out); });
      break;
    case Node::Kind::Object:
      writeContainer(node.members(), '{', '}', depth, out, [&](const Node::Members::value_type& member) {
        // Keys are escaped like strings: a key edited by hand may hold a quote or a backslash.
        writeString(member.first, out);
        out += ':';
        writeValue(member.second, depth + 1, out);
      });
      break;
  }
}

}  // namespace

std::string writeText(const Node& root) {
  std::string out;
  writeValue(root, 0, out);
  return out;
}

}  // namespace json
}  // namespace hdi
