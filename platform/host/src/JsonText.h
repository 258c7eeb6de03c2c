// Reading and writing JSON text whose string values may be megabytes long (the base64 of binary
// entries).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace aihost {

// The same as nlohmann::ordered_json::parse(text), errors included, but with its nesting bounded: a
// container that would stand inside maxLevels others is kept empty, and what the text holds inside it is
// read over without being kept, so that whatever walks the value meets at most maxLevels + 1 levels (cut,
// when given, tells whether one was). Long string values without escapes skip the parser's reader, which
// takes a string one character at a time.
nlohmann::ordered_json parseJson(const std::string& text, size_t maxLevels, bool* cut = nullptr);

// Reads the value of one member of the outermost object from the parser's events, in place of the value
// parseJson would build for it: for a large part of a file that is read straight into something else.
class JsonMemberReader {
 public:
  enum class Event { StartObject, EndObject, StartArray, EndArray, Key, String, OtherValue };
  virtual ~JsonMemberReader() = default;
  // Before each reading of the text: what an earlier reading gave is forgotten.
  virtual void restart() = 0;
  // text: the key or string value (a long one put back), the reader's to take; null for other events.
  virtual void read(Event event, std::string* text) = 0;
  // What the outermost object holds for the member once its value has been read.
  virtual nlohmann::ordered_json kept() = 0;
};

// parseJson, but with the value of the outermost object's member named member read by reader.
nlohmann::ordered_json parseJson(const std::string& text, size_t maxLevels, const char* member,
                                 JsonMemberReader& reader);

// The same text as value.dump(2) for any value JSON text can hold (no binary values), but a string
// without anything to escape is copied as it stands instead of being looked at one character at a time.
std::string dumpJson(const nlohmann::ordered_json& value);

// For a text written in parts: value's text as dumpJson writes it where value stands indent blanks deep,
// and a string as dumpJson writes it, appended to out; roughly the length of value's text.
void dumpJsonInto(const nlohmann::ordered_json& value, size_t indent, std::string& out);
void appendJsonString(const std::string& text, std::string& out);
size_t jsonTextLength(const nlohmann::ordered_json& value);

}  // namespace aihost
