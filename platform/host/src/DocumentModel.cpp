/*
 * Holds the document dictionary's entries in two forms: EntryValue, a plain value tree that the
 * file code reads and writes, and EntryObject and DictionaryObject, held through shared pointers.
 * makeEntryObject and makeDictionaryObject move a value tree into objects recursively.
 * entryValueOf and dictionaryValueOf copy the objects back into values and leave the objects
 * unchanged. An entry's type decides which of its fields counts, and the other fields keep their
 * defaults.
 */
#include "DocumentModel.h"

#include <filesystem>
#include <utility>

#include "LargeBuffers.h"

namespace aihost {

// These are the names entryToJson writes as "type" and entryTypeNamed matches on reading, so
// renaming one stops existing files from being read.
const char* entryTypeName(EntryType type) {
  switch (type) {
    case EntryType::Boolean: return "boolean";
    case EntryType::Integer: return "integer";
    case EntryType::String: return "string";
    case EntryType::UnicodeString: return "unicodeString";
    case EntryType::Binary: return "binary";
    case EntryType::Array: return "array";
    case EntryType::Dictionary: return "dictionary";
  }
  // Reached only for a value outside the enumeration.
  return "unknown";
}

// Each factory sets the type and only the matching field; the other fields stay at their defaults.
EntryValue EntryValue::makeBoolean(bool value) {
  EntryValue entry;
  entry.type = EntryType::Boolean;
  entry.boolean = value;
  return entry;
}

EntryValue EntryValue::makeInteger(int64_t value) {
  EntryValue entry;
  entry.type = EntryType::Integer;
  entry.integer = value;
  return entry;
}

EntryValue EntryValue::makeString(std::string bytes) {
  EntryValue entry;
  entry.type = EntryType::String;
  entry.bytes = std::move(bytes);
  return entry;
}

EntryValue EntryValue::makeUnicodeString(std::string utf8) {
  EntryValue entry;
  entry.type = EntryType::UnicodeString;
  entry.bytes = std::move(utf8);
  return entry;
}

EntryValue EntryValue::makeBinary(std::string bytes) {
  EntryValue entry;
  entry.type = EntryType::Binary;
  entry.bytes = std::move(bytes);
  return entry;
}

EntryValue EntryValue::makeArray(std::vector<EntryValue> entries) {
  EntryValue entry;
  entry.type = EntryType::Array;
  entry.array = std::move(entries);
  return entry;
}

EntryValue EntryValue::makeDictionary(std::map<std::string, EntryValue> entries) {
  EntryValue entry;
  entry.type = EntryType::Dictionary;
  entry.dictionary = std::move(entries);
  return entry;
}

// Fields the type does not use are not compared, so two Boolean entries that differ only in bytes
// are equal.
bool EntryValue::operator==(const EntryValue& other) const {
  if (type != other.type) return false;
  switch (type) {
    case EntryType::Boolean: return boolean == other.boolean;
    case EntryType::Integer: return integer == other.integer;
    case EntryType::String:
    case EntryType::UnicodeString:
    case EntryType::Binary: return bytes == other.bytes;
    case EntryType::Array: return array == other.array;
    case EntryType::Dictionary: return dictionary == other.dictionary;
  }
  return false;
}

std::shared_ptr<EntryObject> makeEntryObject(EntryValue value) {
  auto entry = std::make_shared<EntryObject>();
  entry->type = value.type;
  entry->boolean = value.boolean;
  entry->integer = value.integer;
  entry->bytes = std::move(value.bytes);
  // The container is built only for the matching type; an empty Array value still gets an
  // ArrayObject.
  if (value.type == EntryType::Array) {
    entry->array = std::make_shared<ArrayObject>();
    for (EntryValue& element : value.array) entry->array->entries.push_back(makeEntryObject(std::move(element)));
  } else if (value.type == EntryType::Dictionary) {
    entry->dictionary = makeDictionaryObject(std::move(value.dictionary));
  }
  return entry;
}

std::shared_ptr<DictionaryObject> makeDictionaryObject(std::map<std::string, EntryValue> entries) {
  auto dictionary = std::make_shared<DictionaryObject>();
  for (auto& keyValue : entries) dictionary->entries[keyValue.first] = makeEntryObject(std::move(keyValue.second));
  return dictionary;
}

EntryValue entryValueOf(const EntryObject& entry) {
  EntryValue value;
  value.type = entry.type;
  value.boolean = entry.boolean;
  value.integer = entry.integer;
  reserveLarge(value.bytes, entry.bytes.size());
  // The bytes are copied rather than moved, so the object is left as it was.
  value.bytes.assign(entry.bytes);
  // A null array or dictionary pointer gives an empty container instead of a failure.
  if (entry.type == EntryType::Array && entry.array) {
    for (const auto& element : entry.array->entries) value.array.push_back(entryValueOf(*element));
  } else if (entry.type == EntryType::Dictionary && entry.dictionary) {
    value.dictionary = dictionaryValueOf(*entry.dictionary);
  }
  return value;
}

std::map<std::string, EntryValue> dictionaryValueOf(const DictionaryObject& dictionary) {
  std::map<std::string, EntryValue> values;
  for (const auto& keyEntry : dictionary.entries) values[keyEntry.first] = entryValueOf(*keyEntry.second);
  return values;
}

std::string Document::folder() const {
  // An unsaved document, with an empty path, uses the current working directory; a bare file name
  // such as "a.json" has an empty parent, so "" is returned.
  if (path.empty()) return std::filesystem::current_path().string();
  return std::filesystem::path(path).parent_path().string();
}

}  // namespace aihost
