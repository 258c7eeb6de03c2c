// What a host document is made of, as the suites see it: typed entries, arrays and dictionaries shared
// by reference, text frames of runs, and fonts.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HostObjects.h"
#include "aihost/Documents.h"

namespace aihost {

struct ArrayObject;
struct DictionaryObject;
struct Document;

// Entries never change once made; arrays and dictionaries do.
struct EntryObject : HostObject {
  EntryType type = EntryType::Boolean;
  bool boolean = false;
  int64_t integer = 0;
  std::string bytes;
  std::shared_ptr<ArrayObject> array;
  std::shared_ptr<DictionaryObject> dictionary;
};

struct ArrayObject : HostObject {
  std::vector<std::shared_ptr<EntryObject>> entries;
};

struct DictionaryObject : HostObject {
  std::map<std::string, std::shared_ptr<EntryObject>> entries;
};

// Fresh objects holding value (moved in when given as a temporary), and the value objects hold.
std::shared_ptr<EntryObject> makeEntryObject(EntryValue value);
std::shared_ptr<DictionaryObject> makeDictionaryObject(std::map<std::string, EntryValue> entries);
EntryValue entryValueOf(const EntryObject& entry);
std::map<std::string, EntryValue> dictionaryValueOf(const DictionaryObject& dictionary);

struct FontRecord : HostObject {
  std::string name;  // what runs call it
  std::string displayName;
  std::vector<std::string> files;  // absolute
  // For a font the document defines: which files it named relative to its folder.
  std::vector<bool> relativeFiles;
  bool activated = true;
  bool definedByDocument = false;
  // The document that names the files, for a font it defines; its folder is where they may lie.
  std::weak_ptr<const Document> document;

  bool isActivated() const { return activated && !files.empty(); }
};

// A run's font is the record of the name the run gives (its name), so a document of many runs keeps
// each name once.
struct TextRun {
  std::string text;
  std::shared_ptr<FontRecord> font;
};

struct TextFrame : HostObject {
  std::vector<TextRun> runs;
};

struct Document : HostObject {
  std::string path;  // absolute; "" while unsaved
  std::string workingName;
  bool modified = false;
  std::shared_ptr<DictionaryObject> dictionary = std::make_shared<DictionaryObject>();
  std::vector<std::shared_ptr<TextFrame>> frames;
  std::map<std::string, std::shared_ptr<FontRecord>> definedFonts;

  // The folder relative font files are taken from.
  std::string folder() const;
};

struct UnicodeStringObject : HostObject {
  std::string utf8;
};

struct FilePathObject : HostObject {
  std::string utf8;
};

// A stretch of one frame's text as runs of uniform font (adjacent runs of one font merged, empty runs
// left out), with its text and the fonts of its characters in text order, each once.
struct TextRangeObject : HostObject {
  struct Run {
    size_t begin;  // of the run's text in contents
    size_t end;
    std::shared_ptr<FontRecord> font;
  };
  std::string contents;
  std::vector<Run> runs;
  std::vector<std::shared_ptr<FontRecord>> fonts;
};

struct CharFeaturesObject : HostObject {
  std::shared_ptr<FontRecord> font;  // null when the characters do not share one
};

struct TextEngineFontObject : HostObject {
  std::shared_ptr<FontRecord> font;
};

}  // namespace aihost
