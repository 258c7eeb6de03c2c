#include "DocumentFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <nlohmann/json.hpp>
#include <utility>

#include "JsonText.h"
#include "LargeBuffers.h"
#include "TextCoding.h"
#include "WholeFile.h"
#include "fileio/SafeWrite.h"

namespace aihost {

namespace {

// Keys keep the order they are written in, so "formatVersion" heads the file.
using json = nlohmann::ordered_json;

const char kVersionKey[] = "formatVersion";
// Entries nest no deeper than this: reading a deeper file would exhaust the stack.
const int kMaxEntryDepth = 100;
// The levels of JSON a document's text is read to: the document, "dictionary", then an entry and its
// "value" for each level of entries, and one entry more, so that entries nested too deep at any depth
// are refused where they begin to be. Nothing deeper has a place in a document.
const size_t kMaxJsonLevels = 3 + 2 * (kMaxEntryDepth + 1);

[[noreturn]] void malformed(const std::string& source, const std::string& where, const std::string& what) {
  throw DocumentError(source + ": " + where + ": " + what);
}

const json& member(const json& object, const char* key, json::value_t type, const std::string& source,
                   const std::string& where) {
  auto found = object.find(key);
  if (found == object.end()) malformed(source, where, std::string("\"") + key + "\" is missing");
  const bool numberWanted = type == json::value_t::number_integer;
  const bool matches = numberWanted ? found->is_number_integer() : found->type() == type;
  if (!matches) malformed(source, where, std::string("\"") + key + "\" has the wrong type");
  return *found;
}

void onlyKeys(const json& object, std::initializer_list<const char*> allowed, const std::string& source,
              const std::string& where) {
  for (auto item = object.begin(); item != object.end(); ++item) {
    bool known = false;
    for (const char* key : allowed) known = known || item.key() == key;
    if (!known) malformed(source, where, "unknown key \"" + item.key() + "\"");
  }
}

EntryType entryTypeNamed(const std::string& name, const std::string& source, const std::string& where) {
  for (EntryType type : {EntryType::Boolean, EntryType::Integer, EntryType::String, EntryType::UnicodeString,
                         EntryType::Binary, EntryType::Array, EntryType::Dictionary}) {
    if (name == entryTypeName(type)) return type;
  }
  malformed(source, where, "unknown entry type \"" + name + "\"");
}

std::string base64Member(const json& entry, const std::string& source, const std::string& where) {
  std::string bytes;
  if (!base64Decode(member(entry, "base64", json::value_t::string, source, where).get_ref<const std::string&>(), bytes)) {
    malformed(source, where, "\"base64\" is not base64");
  }
  return bytes;
}

EntryValue entryFromJson(const json& entry, const std::string& source, const std::string& where, int depth);

std::map<std::string, EntryValue> dictionaryFromJson(const json& object, const std::string& source,
                                                     const std::string& where, int depth) {
  if (!object.is_object()) malformed(source, where, "not an object");
  std::map<std::string, EntryValue> entries;
  for (auto item = object.begin(); item != object.end(); ++item) {
    entries[item.key()] = entryFromJson(item.value(), source, where + "." + item.key(), depth);
  }
  return entries;
}

EntryValue entryFromJson(const json& entry, const std::string& source, const std::string& where, int depth) {
  if (!entry.is_object()) malformed(source, where, "an entry is an object with \"type\"");
  if (depth > kMaxEntryDepth) {
    malformed(source, where, "entries nested deeper than " + std::to_string(kMaxEntryDepth) + " levels");
  }
  const EntryType type =
      entryTypeNamed(member(entry, "type", json::value_t::string, source, where).get<std::string>(), source, where);
  EntryValue value;
  value.type = type;
  switch (type) {
    case EntryType::Boolean:
      onlyKeys(entry, {"type", "value"}, source, where);
      value.boolean = member(entry, "value", json::value_t::boolean, source, where).get<bool>();
      break;
    case EntryType::Integer: {
      onlyKeys(entry, {"type", "value"}, source, where);
      const json& number = member(entry, "value", json::value_t::number_integer, source, where);
      if (number.is_number_unsigned() && number.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
        malformed(source, where, "\"value\" is not a 64-bit integer");
      }
      value.integer = number.get<int64_t>();
      break;
    }
    case EntryType::String:
      // 8-bit text that is not UTF-8 is kept as base64, so every byte survives.
      onlyKeys(entry, {"type", "value", "base64"}, source, where);
      if (entry.contains("base64")) {
        value.bytes = base64Member(entry, source, where);
      } else {
        value.bytes = member(entry, "value", json::value_t::string, source, where).get<std::string>();
      }
      break;
    case EntryType::UnicodeString:
      onlyKeys(entry, {"type", "value"}, source, where);
      value.bytes = member(entry, "value", json::value_t::string, source, where).get<std::string>();
      break;
    case EntryType::Binary:
      onlyKeys(entry, {"type", "base64"}, source, where);
      value.bytes = base64Member(entry, source, where);
      break;
    case EntryType::Array: {
      onlyKeys(entry, {"type", "value"}, source, where);
      const json& elements = member(entry, "value", json::value_t::array, source, where);
      for (size_t i = 0; i < elements.size(); ++i) {
        value.array.push_back(entryFromJson(elements[i], source, where + "[" + std::to_string(i) + "]", depth + 1));
      }
      break;
    }
    case EntryType::Dictionary:
      onlyKeys(entry, {"type", "value"}, source, where);
      value.dictionary =
          dictionaryFromJson(member(entry, "value", json::value_t::object, source, where), source, where, depth + 1);
      break;
  }
  return value;
}

json entryToJson(const EntryValue& value);

json dictionaryToJson(const std::map<std::string, EntryValue>& entries) {
  json object = json::object();
  for (const auto& keyValue : entries) object[keyValue.first] = entryToJson(keyValue.second);
  return object;
}

json entryToJson(const EntryValue& value) {
  json entry = {{"type", entryTypeName(value.type)}};
  switch (value.type) {
    case EntryType::Boolean: entry["value"] = value.boolean; break;
    case EntryType::Integer: entry["value"] = value.integer; break;
    case EntryType::String:
      if (isValidUtf8(value.bytes)) {
        entry["value"] = value.bytes;
      } else {
        entry["base64"] = base64Encode(value.bytes);
      }
      break;
    case EntryType::UnicodeString: entry["value"] = value.bytes; break;
    case EntryType::Binary: entry["base64"] = base64Encode(value.bytes); break;
    case EntryType::Array: {
      json elements = json::array();
      for (const EntryValue& element : value.array) elements.push_back(entryToJson(element));
      entry["value"] = std::move(elements);
      break;
    }
    case EntryType::Dictionary: entry["value"] = dictionaryToJson(value.dictionary); break;
  }
  return entry;
}

FontDefinition fontFromJson(const json& font, const std::string& source, const std::string& where) {
  if (!font.is_object()) malformed(source, where, "a font is an object");
  onlyKeys(font, {"name", "displayName", "files", "activated"}, source, where);
  FontDefinition definition;
  definition.name = member(font, "name", json::value_t::string, source, where).get<std::string>();
  if (font.contains("displayName")) {
    definition.displayName = member(font, "displayName", json::value_t::string, source, where).get<std::string>();
  }
  for (const json& file : member(font, "files", json::value_t::array, source, where)) {
    if (!file.is_string()) malformed(source, where, "\"files\" holds a non-text");
    definition.files.push_back(file.get<std::string>());
  }
  if (font.contains("activated")) {
    definition.activated = member(font, "activated", json::value_t::boolean, source, where).get<bool>();
  }
  return definition;
}

std::vector<TextRunSpec> frameFromJson(const json& frame, const std::string& source, const std::string& where) {
  if (!frame.is_object()) malformed(source, where, "a text frame is an object with \"runs\"");
  onlyKeys(frame, {"runs"}, source, where);
  std::vector<TextRunSpec> runs;
  const json& items = member(frame, "runs", json::value_t::array, source, where);
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string at = where + ".runs[" + std::to_string(i) + "]";
    if (!items[i].is_object()) malformed(source, at, "a run is an object with \"font\" and \"text\"");
    onlyKeys(items[i], {"font", "text"}, source, at);
    runs.push_back(TextRunSpec{member(items[i], "font", json::value_t::string, source, at).get<std::string>(),
                               member(items[i], "text", json::value_t::string, source, at).get<std::string>()});
  }
  return runs;
}

// Reads "textFrames" straight into frames of runs while it is what a saved document holds: frames that
// are objects of "runs" alone, runs that are objects of a text "font" and "text" alone. At anything else
// it stops, and the file is read again whole as values, whose checks say what is wrong where. A large
// document's runs are most of it, and are read so without a value of each.
class FramesReader : public JsonMemberReader {
 public:
  void restart() override {
    frames_.clear();
    state_ = State::Start;
  }
  void read(Event event, std::string* text) override {
    switch (state_) {
      case State::Start: state_ = event == Event::StartArray ? State::Frames : State::Stopped; return;
      case State::Frames:
        if (event == Event::StartObject) frames_.emplace_back();
        state_ = event == Event::StartObject ? State::Frame : event == Event::EndArray ? State::Read : State::Stopped;
        return;
      case State::Frame: state_ = event == Event::Key && *text == "runs" ? State::RunsValue : State::Stopped; return;
      case State::RunsValue: state_ = event == Event::StartArray ? State::Runs : State::Stopped; return;
      case State::Runs:
        run_ = TextRunSpec{};
        keys_ = 0;
        state_ = event == Event::StartObject ? State::Run : event == Event::EndArray ? State::FrameEnd : State::Stopped;
        return;
      case State::FrameEnd: state_ = event == Event::EndObject ? State::Frames : State::Stopped; return;
      case State::Run: readRun(event, text); return;
      case State::RunValue:
        if (event == Event::String) *value_ = std::move(*text);
        state_ = event == Event::String ? State::Run : State::Stopped;
        return;
      case State::Read:  // the member again: read as values
      case State::Stopped: state_ = State::Stopped; return;
    }
  }
  json kept() override { return json::array(); }

  // Whether the reading stopped, leaving the frames to be read from the values.
  bool stopped() const { return state_ == State::Stopped; }
  std::vector<std::vector<TextRunSpec>> take() { return std::move(frames_); }

 private:
  enum class State { Start, Frames, Frame, RunsValue, Runs, FrameEnd, Run, RunValue, Read, Stopped };
  static const int kFont = 1;
  static const int kText = 2;

  void readRun(Event event, const std::string* text) {
    const int key = event != Event::Key ? 0 : *text == "font" ? kFont : *text == "text" ? kText : 0;
    if (key != 0) {
      keys_ |= key;
      value_ = key == kFont ? &run_.font : &run_.text;
      state_ = State::RunValue;
    } else if (event == Event::EndObject && keys_ == (kFont | kText)) {
      frames_.back().push_back(std::move(run_));
      state_ = State::Runs;
    } else {
      state_ = State::Stopped;
    }
  }

  State state_ = State::Start;
  std::vector<std::vector<TextRunSpec>> frames_;
  TextRunSpec run_;
  int keys_ = 0;  // of the run, so far
  std::string* value_ = nullptr;  // of the key just read
};

}  // namespace

DocumentContent parseDocument(const std::string& text, const std::string& source) {
  json document;
  FramesReader frames;
  try {
    document = parseJson(text, kMaxJsonLevels, "textFrames", frames);
    if (frames.stopped()) document = parseJson(text, kMaxJsonLevels);
  } catch (const json::exception& error) {  // a syntax error, or a number out of range
    // The parser quotes the text it last read, which may be part of a stored password: left out.
    std::string reason = error.what();
    reason = reason.substr(0, reason.find("; last read"));
    throw DocumentError(source + ": not a host document (not JSON: " + reason + ")");
  }
  if (!document.is_object() || !document.contains(kVersionKey)) {
    throw DocumentError(source + ": not a host document (no \"" + kVersionKey + "\")");
  }
  const json& version = document[kVersionKey];
  if (!version.is_number_integer() || version.get<int64_t>() != Documents::kFormatVersion) {
    throw DocumentError(source + ": unsupported document format version " + version.dump() +
                        " (this host reads version " + std::to_string(Documents::kFormatVersion) + ")");
  }
  onlyKeys(document, {kVersionKey, "fonts", "textFrames", "dictionary"}, source, "document");

  DocumentContent content;
  if (document.contains("fonts")) {
    const json& fonts = member(document, "fonts", json::value_t::array, source, "document");
    for (size_t i = 0; i < fonts.size(); ++i) {
      content.fonts.push_back(fontFromJson(fonts[i], source, "fonts[" + std::to_string(i) + "]"));
    }
  }
  if (!frames.stopped()) {
    content.frames = frames.take();
  } else if (document.contains("textFrames")) {
    const json& items = member(document, "textFrames", json::value_t::array, source, "document");
    for (size_t i = 0; i < items.size(); ++i) {
      content.frames.push_back(frameFromJson(items[i], source, "textFrames[" + std::to_string(i) + "]"));
    }
  }
  if (document.contains("dictionary")) {
    content.dictionary = dictionaryFromJson(document["dictionary"], source, "dictionary", 0);
  }
  return content;
}

std::string serializeDocument(const DocumentContent& content) {
  json fonts = json::array();
  for (const FontDefinition& definition : content.fonts) {
    json font = {{"name", definition.name}, {"files", definition.files}};
    if (!definition.displayName.empty()) font["displayName"] = definition.displayName;
    if (!definition.activated) font["activated"] = false;
    fonts.push_back(std::move(font));
  }
  const json dictionary = dictionaryToJson(content.dictionary);
  // The text dumpJson makes of the whole document, with the runs, most of a large document, written
  // without a value of each first. Room for all of it at once, a little more than it takes: a string
  // that outgrows its room takes twice as much.
  const size_t kPerRun = 80;  // the keys, quotes, separators, line breaks and indentation: 64
  const size_t kPerFrame = 64;
  size_t length = jsonTextLength(fonts) + jsonTextLength(dictionary) + 256;
  for (const auto& runs : content.frames) {
    length += kPerFrame;
    for (const TextRunSpec& run : runs) length += run.font.size() + run.text.size() + kPerRun;
  }
  std::string text;
  reserveLarge(text, length);
  text += "{\n  \"";
  text += kVersionKey;
  text += "\": " + std::to_string(Documents::kFormatVersion) + ",\n  \"fonts\": ";
  dumpJsonInto(fonts, 2, text);
  text += ",\n  \"textFrames\": ";
  if (content.frames.empty()) text += "[]";
  for (size_t frame = 0; frame < content.frames.size(); ++frame) {
    text += frame == 0 ? "[\n    {\n      \"runs\": " : ",\n    {\n      \"runs\": ";
    const std::vector<TextRunSpec>& runs = content.frames[frame];
    if (runs.empty()) text += "[]";
    for (size_t run = 0; run < runs.size(); ++run) {
      text += run == 0 ? "[\n        {\n          \"font\": " : ",\n        {\n          \"font\": ";
      appendJsonString(runs[run].font, text);
      text += ",\n          \"text\": ";
      appendJsonString(runs[run].text, text);
      text += "\n        }";
    }
    if (!runs.empty()) text += "\n      ]";
    text += "\n    }";
  }
  if (!content.frames.empty()) text += "\n  ]";
  text += ",\n  \"dictionary\": ";
  dumpJsonInto(dictionary, 2, text);
  text += "\n}\n";
  return text;
}

DocumentContent readDocumentFile(const std::string& path) {
  std::string text;
  const FileRead read = readWholeFile(path, text);
  if (!read.read) throw DocumentError(path + ": cannot be read: " + read.why);
  try {
    return parseDocument(text, path);
  } catch (const std::bad_alloc&) {
    throw DocumentError(path + ": cannot be read: " + kTooLargeForMemory);
  }
}

void writeDocumentFile(const std::string& path, const DocumentContent& content) {
  std::string text;
  try {
    text = serializeDocument(content);
  } catch (const json::exception& error) {
    throw DocumentError(path + ": cannot be written (" + error.what() + ")");
  }
  // Replaced whole or not at all, never through a link planted beside it, on disk before it takes the
  // old document's place; a document the user made private stays private.
  fileio::ReplaceOptions options;
  struct stat old;
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    options.mode = old.st_mode & 0777;
    options.exactMode = true;
  }
  errno = 0;
  if (!fileio::replaceFile(path, options, text.data(), text.size())) {
    throw DocumentError(path + ": cannot be written" + becauseOf(errno));
  }
}

}  // namespace aihost
