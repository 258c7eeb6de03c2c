// Reaching the archive record in the current document's dictionary: references that give themselves
// back, the lookup of the record's array, and reading its entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AIArray.h"
#include "AIDictionary.h"
#include "AIFilePath.h"

namespace tcove {

// The dictionary key of the record.
extern const char kRecordKeyName[];

// The record's entries by index.
enum RecordEntry {
  kRequirePasswordEntry = 0,
  kPasswordEntry = 1,
  kZipEntry = 2,
  kFontListEntry = 3,
  kComputerEntry = 4,
};

// A dictionary reference released when this goes, also while an exception passes.
class DictionaryReference {
 public:
  DictionaryReference() = default;
  ~DictionaryReference();
  DictionaryReference(const DictionaryReference&) = delete;
  DictionaryReference& operator=(const DictionaryReference&) = delete;

  // Where a suite function stores a new reference; an earlier one is released first.
  AIDictionaryRef* out();
  AIDictionaryRef get() const { return ref_; }

 private:
  AIDictionaryRef ref_ = nullptr;
};

// An array reference released when this goes.
class ArrayReference {
 public:
  ArrayReference() = default;
  ~ArrayReference();
  ArrayReference(const ArrayReference&) = delete;
  ArrayReference& operator=(const ArrayReference&) = delete;

  // Where a suite function stores a new reference; an earlier one is released first.
  AIArrayRef* out();
  // Releases the reference now.
  void reset();
  AIArrayRef get() const { return ref_; }

 private:
  AIArrayRef ref_ = nullptr;
};

// A host file path, disposed of when this goes.
class FilePath {
 public:
  FilePath();
  ~FilePath();
  FilePath(const FilePath&) = delete;
  FilePath& operator=(const FilePath&) = delete;

  AIFilePathRef get() const { return ref_; }

 private:
  AIFilePathRef ref_ = nullptr;
};

// The record of the current document: its dictionary and, when the key holds an array, that array.
struct RecordLookup {
  DictionaryReference dictionary;
  AIDictKey key = nullptr;
  bool keyKnown = false;
  ArrayReference array;

  // Looks the record up. Without a document the dictionary stays null; a key whose value is not an
  // array leaves array null.
  RecordLookup();
  bool found() const { return array.get() != nullptr; }
  int32_t count() const;
};

// Deletes every entry of array, last to first; the array itself stays where it is stored.
void removeAllEntries(AIArrayRef array);

// Entry readers: false, the value untouched, when the entry is missing or of another type.
bool readBoolean(AIArrayRef array, int32_t index, bool& value);
bool readText(AIArrayRef array, int32_t index, std::string& value);
bool readUnicodeText(AIArrayRef array, int32_t index, std::string& utf8);
bool readBinary(AIArrayRef array, int32_t index, std::vector<char>& bytes);

}  // namespace tcove
