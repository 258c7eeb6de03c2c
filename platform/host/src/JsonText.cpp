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

// The text with each long plain string value replaced by "", or "" when there is none. Keys and
// everything else are copied as they are, a stretch at a time; a text that is not JSON comes out as
// something that is not JSON either.
std::string liftLongStrings(const std::string& text, Lifted& lifted) {
  std::string shortened;
  const char* const end = text.data() + text.size();
  const char* at = text.data();
  const char* copied = at;  // the text before it is in shortened
  size_t place = 0;
  while (at != end) {
    const char* open = static_cast<const char*>(std::memchr(at, '"', static_cast<size_t>(end - at)));
    if (!open) break;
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
    if (!close) break;
    const char* next = close + 1;
    while (next != end && isJsonBlank(*next)) ++next;
    const bool key = next != end && *next == ':';
    const size_t length = static_cast<size_t>(close - open - 1);
    if (!key && length >= kLiftedLength && isPlain(open + 1, close)) {
      if (lifted.texts.empty()) reserveLarge(shortened, text.size() - length);
      shortened.append(copied, open + 1);
      copied = close;
      lifted.texts.emplace_back();
      reserveLarge(lifted.texts.back(), length);
      lifted.texts.back().assign(open + 1, close);
      lifted.places.push_back(place);
    }
    if (!key) ++place;
    at = close + 1;
  }
  if (!lifted.texts.empty()) shortened.append(copied, end);
  return shortened;
}

// Builds the value from the parser's events as the parser's own reader does, with three differences: a
// container that would stand inside maxLevels others is added empty and everything the text holds inside
// it is passed over (counted, not kept), the string values lifted out of the text go back in their
// places, and the events of the value of the outermost object's member named divertedKey, when one is
// given, go to a member reader instead. Nothing here recurses, so any depth of text costs only the time
// to read it.
class BoundedReader {
 public:
  using Event = JsonMemberReader::Event;

  BoundedReader(size_t maxLevels, Lifted* lifted, const char* divertedKey = nullptr,
                JsonMemberReader* diverted = nullptr)
      : maxLevels_(maxLevels), lifted_(lifted), divertedKey_(divertedKey), diverted_(diverted) {}

  bool null() { return diverting_ ? divert(Event::OtherValue) : add(nullptr); }
  bool boolean(bool value) { return diverting_ ? divert(Event::OtherValue) : add(value); }
  bool number_integer(json::number_integer_t value) { return diverting_ ? divert(Event::OtherValue) : add(value); }
  bool number_unsigned(json::number_unsigned_t value) { return diverting_ ? divert(Event::OtherValue) : add(value); }
  bool number_float(json::number_float_t value, const json::string_t&) {
    return diverting_ ? divert(Event::OtherValue) : add(value);
  }
  bool binary(json::binary_t& value) { return diverting_ ? divert(Event::OtherValue) : add(std::move(value)); }
  bool string(json::string_t& value) {
    // Every string value counts, also one passed over, as liftLongStrings counted them.
    if (lifted_) {
      if (next_ < lifted_->places.size() && lifted_->places[next_] == place_) {
        value = std::move(lifted_->texts[next_++]);
      }
      ++place_;
    }
    return diverting_ ? divert(Event::String, &value) : add(std::move(value));
  }
  bool key(json::string_t& name) {
    if (diverting_) return divert(Event::Key, &name);
    if (passedOver_ == 0) {
      member_ = &(*open_.back())[name];
      diverting_ = diverted_ && open_.size() == 1 && name == divertedKey_;
    }
    return true;
  }
  bool start_object(size_t) { return diverting_ ? divert(Event::StartObject) : open(json::object()); }
  bool start_array(size_t) { return diverting_ ? divert(Event::StartArray) : open(json::array()); }
  bool end_object() { return diverting_ ? divert(Event::EndObject) : close(); }
  bool end_array() { return diverting_ ? divert(Event::EndArray) : close(); }
  template <class Exception>
  bool parse_error(size_t, const std::string&, const Exception& error) {
    throw error;
  }

  // Whether every lifted string went back.
  bool putAllBack() const { return lifted_ && next_ == lifted_->texts.size(); }
  json take(bool* cut) {
    if (cut) *cut = cut_;
    return std::move(root_);
  }

 private:
  // Puts value where the text has it; the value kept there.
  template <class Value>
  json* put(Value&& value) {
    if (open_.empty()) {
      root_ = json(std::forward<Value>(value));
      return &root_;
    }
    json& container = *open_.back();
    if (container.is_array()) return &container.emplace_back(std::forward<Value>(value));
    *member_ = json(std::forward<Value>(value));
    return member_;
  }
  template <class Value>
  bool add(Value&& value) {
    if (passedOver_ == 0) put(std::forward<Value>(value));
    return true;
  }
  bool open(json empty) {
    if (passedOver_ > 0) {
      ++passedOver_;
    } else if (open_.size() == maxLevels_) {
      put(std::move(empty));
      passedOver_ = 1;
      cut_ = true;
    } else {
      open_.push_back(put(std::move(empty)));
    }
    return true;
  }
  bool close() {
    if (passedOver_ > 0) {
      --passedOver_;
    } else {
      open_.pop_back();
    }
    return true;
  }
  // Passes an event of the diverted value on; once the value is whole, the member holds what the
  // member reader keeps for it.
  bool divert(Event event, std::string* text = nullptr) {
    if (event == Event::StartObject || event == Event::StartArray) ++divertedLevels_;
    if (event == Event::EndObject || event == Event::EndArray) --divertedLevels_;
    diverted_->read(event, text);
    if (divertedLevels_ == 0) {
      *member_ = diverted_->kept();
      diverting_ = false;
    }
    return true;
  }

  const size_t maxLevels_;
  Lifted* const lifted_;
  const char* const divertedKey_;
  JsonMemberReader* const diverted_;
  json root_;
  std::vector<json*> open_;  // the containers being filled, outermost first
  json* member_ = nullptr;   // where the value after a key goes
  size_t passedOver_ = 0;    // levels open inside the container kept empty
  bool cut_ = false;
  size_t place_ = 0;  // of the next string value among all string values
  size_t next_ = 0;   // the next lifted string to put back
  bool diverting_ = false;
  size_t divertedLevels_ = 0;  // open inside the diverted value
};

// parseJson, with the member's value diverted to reader when they are given.
json readJson(const std::string& text, size_t maxLevels, bool* cut, const char* member, JsonMemberReader* reader) {
  Lifted lifted;
  const std::string shortened = liftLongStrings(text, lifted);
  if (!lifted.texts.empty()) {
    try {
      if (reader) reader->restart();
      BoundedReader bounded(maxLevels, &lifted, member, reader);
      json::sax_parse(shortened, &bounded);
      if (bounded.putAllBack()) return bounded.take(cut);
    } catch (const json::exception&) {
      // Reported below, from the text as it was, so that the error's line and column are right.
    }
  }
  if (reader) reader->restart();
  BoundedReader bounded(maxLevels, nullptr, member, reader);
  json::sax_parse(text, &bounded);
  return bounded.take(cut);
}

}  // namespace

// One with nothing to escape goes as it stands.
void appendJsonString(const std::string& text, std::string& out) {
  if (!isPlain(text.data(), text.data() + text.size())) {
    out += json(text).dump();
    return;
  }
  out += '"';
  out += text;
  out += '"';
}

void dumpJsonInto(const json& value, size_t indent, std::string& out) {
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
        appendJsonString(member.key(), out);
        out += ": ";
        dumpJsonInto(member.value(), indent + kStep, out);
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
        dumpJsonInto(element, indent + kStep, out);
        out += --left > 0 ? ",\n" : "\n";
      }
      out.append(indent, ' ');
      out += ']';
      return;
    }
    case json::value_t::string: appendJsonString(value.get_ref<const std::string&>(), out); return;
    default: out += value.dump(); return;
  }
}

size_t jsonTextLength(const json& value) {
  const size_t kPerValue = 16;  // quotes, separators, a line break and some indentation
  switch (value.type()) {
    case json::value_t::object: {
      size_t length = kPerValue;
      for (auto member = value.begin(); member != value.end(); ++member) {
        length += member.key().size() + jsonTextLength(member.value());
      }
      return length;
    }
    case json::value_t::array: {
      size_t length = kPerValue;
      for (const json& element : value) length += jsonTextLength(element);
      return length;
    }
    case json::value_t::string: return value.get_ref<const std::string&>().size() + kPerValue;
    default: return kPerValue + 8;
  }
}

std::string dumpJson(const json& value) {
  std::string out;
  reserveLarge(out, jsonTextLength(value));
  dumpJsonInto(value, 0, out);
  return out;
}

json parseJson(const std::string& text, size_t maxLevels, bool* cut) {
  return readJson(text, maxLevels, cut, nullptr, nullptr);
}

json parseJson(const std::string& text, size_t maxLevels, const char* member, JsonMemberReader& reader) {
  return readJson(text, maxLevels, nullptr, member, &reader);
}

}  // namespace aihost
