#include "JsonText.h"

#include <cstring>
#include <utility>
#include <vector>

#include "LargeBuffers.h"

namespace aihost {

namespace {

using json = nlohmann::ordered_json;

// Shorter string values are left to the parser.
const size_t kLiftedLength = 4096;

bool isJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Printable ASCII other than '"' and '\': such a string is read and written as it stands.
bool isPlain(const char* begin, const char* end) {
  bool plain = true;
  for (const char* c = begin; c != end; ++c) plain &= *c >= 0x20 && *c <= 0x7E && *c != '\\' && *c != '"';
  return plain;
}

// The string values taken out of the text, with their places among all string values (keys not
// counted), in the text's order.
struct Lifted {
  std::vector<std::string> texts;
  std::vector<size_t> places;
};

// The text with each long plain string value replaced by "". Keys and everything else are copied as
// they are; a text that is not JSON comes out as something that is not JSON either.
std::string liftLongStrings(const std::string& text, Lifted& lifted) {
  std::string shortened;
  shortened.reserve(text.size() < 2 * kLiftedLength ? text.size() : text.size() / 8);
  const char* const end = text.data() + text.size();
  const char* at = text.data();
  size_t place = 0;
  while (at != end) {
    const char* open = static_cast<const char*>(std::memchr(at, '"', static_cast<size_t>(end - at)));
    if (!open) break;
    shortened.append(at, open + 1);
    // The closing quote: the first one not escaped.
    const char* close = open + 1;
    for (;;) {
      close = static_cast<const char*>(std::memchr(close, '"', static_cast<size_t>(end - close)));
      if (!close) break;
      size_t backslashes = 0;
      while (close - backslashes - 1 > open && close[-static_cast<ptrdiff_t>(backslashes) - 1] == '\\') ++backslashes;
      if (backslashes % 2 == 0) break;
      ++close;
    }
    if (!close) {
      at = open + 1;
      break;
    }
    const char* next = close + 1;
    while (next != end && isJsonBlank(*next)) ++next;
    const bool key = next != end && *next == ':';
    const size_t length = static_cast<size_t>(close - open - 1);
    if (!key && length >= kLiftedLength && isPlain(open + 1, close)) {
      lifted.texts.emplace_back();
      reserveLarge(lifted.texts.back(), length);
      lifted.texts.back().assign(open + 1, close);
      lifted.places.push_back(place);
    } else {
      shortened.append(open + 1, close);
    }
    if (!key) ++place;
    shortened += '"';
    at = close + 1;
  }
  shortened.append(at, end);
  return shortened;
}

// text as a JSON string; one with nothing to escape goes as it stands.
void appendString(const std::string& text, std::string& out) {
  if (!isPlain(text.data(), text.data() + text.size())) {
    out += json(text).dump();
    return;
  }
  out += '"';
  out += text;
  out += '"';
}

void dumpInto(const json& value, size_t indent, std::string& out) {
  const size_t kStep = 2;
  switch (value.type()) {
    case json::value_t::object: {
      if (value.empty()) {
        out += "{}";
        return;
      }
      out += "{\n";
      size_t left = value.size();
      for (auto member = value.begin(); member != value.end(); ++member) {
        out.append(indent + kStep, ' ');
        appendString(member.key(), out);
        out += ": ";
        dumpInto(member.value(), indent + kStep, out);
        out += --left > 0 ? ",\n" : "\n";
      }
      out.append(indent, ' ');
      out += '}';
      return;
    }
    case json::value_t::array: {
      if (value.empty()) {
        out += "[]";
        return;
      }
      out += "[\n";
      size_t left = value.size();
      for (const json& element : value) {
        out.append(indent + kStep, ' ');
        dumpInto(element, indent + kStep, out);
        out += --left > 0 ? ",\n" : "\n";
      }
      out.append(indent, ' ');
      out += ']';
      return;
    }
    case json::value_t::string: appendString(value.get_ref<const std::string&>(), out); return;
    default: out += value.dump(); return;
  }
}

// Roughly the length of value's text, to make room for it at once.
size_t textLengthOf(const json& value) {
  const size_t kPerValue = 16;  // quotes, separators, a line break and some indentation
  switch (value.type()) {
    case json::value_t::object: {
      size_t length = kPerValue;
      for (auto member = value.begin(); member != value.end(); ++member) {
        length += member.key().size() + textLengthOf(member.value());
      }
      return length;
    }
    case json::value_t::array: {
      size_t length = kPerValue;
      for (const json& element : value) length += textLengthOf(element);
      return length;
    }
    case json::value_t::string: return value.get_ref<const std::string&>().size() + kPerValue;
    default: return kPerValue + 8;
  }
}

}  // namespace

std::string dumpJson(const json& value) {
  std::string out;
  reserveLarge(out, textLengthOf(value));
  dumpInto(value, 0, out);
  return out;
}

json parseJson(const std::string& text) {
  Lifted lifted;
  const std::string shortened = liftLongStrings(text, lifted);
  if (lifted.texts.empty()) return json::parse(text);
  size_t place = 0;
  size_t next = 0;
  const json::parser_callback_t putBack = [&](int, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::value && parsed.is_string()) {
      if (next < lifted.places.size() && lifted.places[next] == place) parsed = std::move(lifted.texts[next++]);
      ++place;
    }
    return true;
  };
  try {
    json document = json::parse(shortened, putBack);
    if (next == lifted.texts.size()) return document;
  } catch (const json::exception&) {
    // Reported below, from the text as it was, so that the error's line and column are right.
  }
  return json::parse(text);
}

}  // namespace aihost
