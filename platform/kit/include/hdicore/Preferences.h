// The kit's preferences store: one JSON file read whole into memory, typed entries bound to the
// members of its object "Prefs", and the whole file rewritten at each save.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hdicore/JsonNode.h"
#include "hdicore/PrefEntries.h"

namespace hdi {
namespace core {

// A handle: copies share one document. Main thread only; no lock, no guard against other processes.
class Preferences {
 public:
  Preferences();

  // True while no document has been loaded.
  bool isEmpty() const;

  // Makes the document from the file. A missing, empty, unreadable or unparsable file gives a fresh
  // document (an empty "Prefs"); a root without an object "Prefs" keeps its other members and gets
  // an empty one. "Prefs" then receives the store's keys that it lacks. False only when no document
  // could be made, the previous one then staying. Entries bound before are no longer part of it.
  // A file that is there but could not be read or parsed (a FIFO or device included) is noted, for
  // the next save to set it aside; so is a file larger than kMaxFileBytes, of which nothing is read.
  bool load(const std::string& path);
  bool reload(const std::string& path);

  // Counts the save in "SaveCount" (when it is a number) and replaces the file with the whole
  // document, owner-only whatever mode an older file had (created owner-only, so a file system that
  // refuses mode changes still gets an owner-only file). A link at path stays: the file its chain
  // of links finally names is replaced (created, when missing). False when no document is loaded or
  // the file could not be written; the older file then stays whole.
  // Where the folder refuses new files, a regular file with one link that may be written is written
  // in place: the room for the new text is reserved before its first old byte changes, so a full
  // disk or a size limit leaves the older file whole; it is not truncated first, and a hard link is
  // refused rather than written through into another name's file. A kill while it writes can still
  // leave a file part new, part old, which the next load reads as unparsable.
  // The first save after a load that noted an unreadable file first renames that file (the one the
  // links name) to the first free name of "<its name>.unreadable", "<its name>.unreadable-2", "-3",
  // ... in its folder, never replacing a copy kept before; when that fails, nothing is written and
  // false is returned.
  bool save(const std::string& path);

  // Binds the entry to the member of "Prefs" under key, adding it with the default when it is
  // missing; true then. When the member holds another kind, the entry reads the default and the
  // member stays as stored until the entry is written, which gives it the entry's kind (false).
  // With no document the entry is made empty (false).
  bool persistentBool(const std::string& key, bool defaultValue, BoolPref& entry);
  bool persistentNumber(const std::string& key, int64_t defaultValue, NumberPref& entry);
  bool persistentString(const std::string& key, const std::string& defaultValue, StringPref& entry);

  // The largest file a load reads. The file holds a few hundred bytes; a larger one than this is
  // damaged or a stray copy, and reading it whole would hold up every start.
  static const uint64_t kMaxFileBytes;

  // The store's own keys in "Prefs".
  static const char* const kSaveCountKey;
  static const char* const kVersionNumberKey;
  static const char* const kVersionStringKey;

 private:
  struct Document;

  bool bindEntry(const std::string& key, json::Node defaultValue, bool (json::Node::*isKind)() const,
                 PrefEntry& entry);

  std::shared_ptr<Document> document_;
};

}  // namespace core
}  // namespace hdi
