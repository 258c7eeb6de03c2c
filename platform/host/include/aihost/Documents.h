// Host documents: files of the host's own JSON format (platform/host/document-format.md), text frames
// whose runs name fonts, the document dictionary, the fonts behind the runs, and the suites through
// which a plug-in reaches all of it. Document actions send the notifiers a real host sends, in its order.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace aihost {

class Host;
class ScriptRunner;

// A document action that cannot be done: unreadable or unsupported file, no document open, bad index.
class DocumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class EntryType { Boolean, Integer, String, UnicodeString, Binary, Array, Dictionary };
// The type's name in the document format: "boolean", "integer", "string", "unicodeString", "binary",
// "array", "dictionary".
const char* entryTypeName(EntryType type);

// A dictionary or array entry by value.
struct EntryValue {
  EntryType type = EntryType::Boolean;
  bool boolean = false;
  int64_t integer = 0;
  std::string bytes;  // String: the 8-bit text; UnicodeString: its UTF-8; Binary: the data
  std::vector<EntryValue> array;
  std::map<std::string, EntryValue> dictionary;

  // Values are taken by value, so a large one can be moved in.
  static EntryValue makeBoolean(bool value);
  static EntryValue makeInteger(int64_t value);
  static EntryValue makeString(std::string bytes);
  static EntryValue makeUnicodeString(std::string utf8);
  static EntryValue makeBinary(std::string bytes);
  static EntryValue makeArray(std::vector<EntryValue> entries);
  static EntryValue makeDictionary(std::map<std::string, EntryValue> entries);

  bool operator==(const EntryValue& other) const;
  bool operator!=(const EntryValue& other) const { return !(*this == other); }
};

// One run of a text frame: its font's name and its text (UTF-8).
struct TextRunSpec {
  std::string font;
  std::string text;
};

// A font as the host's Font suite presents it.
struct FontDescription {
  std::string displayName;
  std::vector<std::string> files;  // absolute paths
  bool activated = false;
};

// An open document as the documents list shows it.
struct DocumentSummary {
  std::string name;  // the file's name, or the working name "Untitled-N" while unsaved
  std::string path;  // absolute; "" while unsaved
  bool modified = false;
};

// One progress display of the User suite: its text and the (current, maximum) values it showed.
struct ProgressRecord {
  std::string text;
  std::vector<std::pair<int32_t, int32_t>> values;
  bool closed = false;
};

class Documents {
 public:
  // The format version this host writes and the only one it reads.
  static constexpr int kFormatVersion = 1;

  explicit Documents(Host& host);
  ~Documents();
  Documents(const Documents&) = delete;
  Documents& operator=(const Documents&) = delete;

  // Adds this area's suites to the host.
  void installSuites();
  // Adds this area's script commands: new, open, save, save-as, close, switch, add-text, documents,
  // record.
  void addScriptCommands(ScriptRunner& runner);
  // Closes every document without notifications and forgets every reference handed out (when the
  // host goes away).
  void reset();

  // Document actions, as a user does them; each throws DocumentError when it cannot be done.
  // A new unsaved document "Untitled-N": "AI Document New Notifier", then "AI Document Changed Notifier".
  void newDocument();
  // Opens a document file ("AI Document Opened Notifier", then "AI Document Changed Notifier"); a file
  // already open becomes current instead.
  void openDocument(const std::string& path);
  // "AI Command Notifier: Before Save", the file is written, "AI Command Notifier: After Save".
  void saveDocument();
  // The same with the "Save As" notifiers; the document takes the new path.
  void saveDocumentAs(const std::string& path);
  // The current document goes, then "AI Document Closed Notifier", then "AI Document Changed
  // Notifier" when another document became current.
  void closeDocument();
  // Makes the document at index (from 0) current: "AI Document Changed Notifier" when it was not.
  void switchTo(int32_t index);

  // Content of the current document (DocumentError without one). Both mark it modified.
  void addTextFrame(const std::vector<TextRunSpec>& runs);
  // A font the document names its files for; relative files are taken from the document's folder
  // (the working folder for an unsaved document). Replaces an earlier font of that name.
  void defineFont(const std::string& name, const std::vector<std::string>& files, bool activated = true,
                  const std::string& displayName = "");

  // The current document's dictionary entry under key, by value; none without the key.
  std::optional<EntryValue> dictionaryEntry(const std::string& key) const;
  // Which entry stands at index of the array under key in the current document, to tell whether it is
  // still the same one later: entries never change once made, so the same identity means the same
  // entry, and an identity held keeps another entry from taking it over. Null when there is none.
  std::shared_ptr<const void> arrayEntryIdentity(const std::string& key, size_t index) const;
  // The bytes of the binary entry at index of the array under key in the current document, shared with
  // the entry (which never changes once made), not copied. Null when there is none or it is no binary.
  std::shared_ptr<const std::string> arrayBinaryEntry(const std::string& key, size_t index) const;
  void setDictionaryEntry(const std::string& key, const EntryValue& value);
  // The font a run naming name gets in the current document (its own fonts first, then the installed
  // ones); a name that resolves to nothing is a font without files, not activated.
  FontDescription font(const std::string& name) const;

  int32_t count() const;
  // Every open document, in the order the Document List suite counts them.
  std::vector<DocumentSummary> summaries() const;
  // Index of the current document; -1 when none is open.
  int32_t currentIndex() const;
  // The current document's file name, or its working name "Untitled-N" while unsaved.
  std::string currentName() const;
  // The current document's absolute file path; "" while unsaved.
  std::string currentPath() const;
  // The current document's modified flag (set by the Document suite, cleared by a save).
  bool modified() const;
  // The number of the current document's text frames; 0 without a document.
  int32_t textFrameCount() const;

  // The progress displays the User suite showed, in order (the last may still be open).
  const std::vector<ProgressRecord>& progressShown() const;

  // Records as host problems the dictionary, array, entry and text references the plug-in still
  // holds (each once). Does nothing while a message is being handled. The document actions call it
  // after their notifications; the host's message delivery should call it after every message.
  void checkHeldReferences();

  struct State;
  State& state() const { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

}  // namespace aihost
