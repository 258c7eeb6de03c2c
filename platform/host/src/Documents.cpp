/*
 * Keeps the host's open documents and the index of the current one, and moves documents between
 * their files and the in-memory model. Opening reads a file's DocumentContent and builds the
 * document's own fonts before its frames, whose runs find their fonts through State::fontFor.
 * Saving turns the model back into DocumentContent with contentOf. Changes to the list write a
 * transcript line, send the matching notifiers and then call checkHeldReferences. The other
 * methods read or edit the current document and throw DocumentError through requireCurrent when
 * none is open.
 */
#include "aihost/Documents.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "AIMessages.h"
#include "DocumentFile.h"
#include "DocumentSuiteTables.h"
#include "DocumentsState.h"
#include "aihost/Host.h"
#include "aihost/Notifiers.h"
#include "aihost/SuiteRegistry.h"
#include "aihost/Transcript.h"

namespace aihost {

namespace {

namespace fs = std::filesystem;

// Relative paths resolve against the working directory, and lexically_normal folds "." and ".."
// without touching the disk, so "a/../b.ai" from /w gives "/w/b.ai".
std::string absolutePath(const std::string& path) { return fs::absolute(fs::path(path)).lexically_normal().string(); }

std::string fileName(const std::string& path) { return fs::path(path).filename().string(); }

std::shared_ptr<FontRecord> fontDefinedBy(const FontDefinition& definition, const std::shared_ptr<Document>& document) {
  const std::string folder = document->folder();
  auto font = std::make_shared<FontRecord>();
  font->name = definition.name;
  font->displayName = definition.displayName.empty() ? definition.name : definition.displayName;
  for (const std::string& file : definition.files) {
    const fs::path written(file);
    const bool relative = written.is_relative();
    font->files.push_back((relative ? fs::path(folder) / written : written).lexically_normal().string());
    font->relativeFiles.push_back(relative);
  }
  font->activated = definition.activated;
  font->definedByDocument = true;
  // Held weakly because the document owns this record through definedFonts, and a strong pointer
  // back would make a cycle that keeps both alive.
  font->document = document;
  return font;
}

// The document as its file holds it, with relative font files written relative to folder.
DocumentContent contentOf(const Document& document, const std::string& folder) {
  DocumentContent content;
  for (const auto& nameFont : document.definedFonts) {
    const FontRecord& font = *nameFont.second;
    FontDefinition definition;
    definition.name = font.name;
    // Written only when it differs, which matches fontDefinedBy's fallback to the name, so reading
    // and saving a file leaves an absent displayName absent.
    if (font.displayName != font.name) definition.displayName = font.displayName;
    definition.activated = font.activated;
    for (size_t i = 0; i < font.files.size(); ++i) {
      std::string written = font.files[i];
      // lexically_relative gives an empty path when no relative form exists, and then the absolute
      // path is written; with folder /d, /d/fonts/x.otf becomes fonts/x.otf.
      if (font.relativeFiles[i]) {
        const fs::path relative = fs::path(font.files[i]).lexically_relative(folder);
        if (!relative.empty()) written = relative.string();
      }
      definition.files.push_back(written);
    }
    content.fonts.push_back(definition);
  }
  content.frames.reserve(document.frames.size());
  for (const auto& frame : document.frames) {
    std::vector<TextRunSpec> runs;
    runs.reserve(frame->runs.size());
    for (const TextRun& run : frame->runs) runs.push_back(TextRunSpec{run.font->name, run.text});
    content.frames.push_back(std::move(runs));
  }
  content.dictionary = dictionaryValueOf(*document.dictionary);
  return content;
}

// Each run's font goes through fontFor, so the document's definedFonts must already be filled for
// its own fonts to win over installed ones.
void addFrame(Documents::State& state, Document& document, std::vector<TextRunSpec> runs) {
  auto frame = std::make_shared<TextFrame>();
  frame->runs.reserve(runs.size());
  for (TextRunSpec& run : runs) {
    frame->runs.push_back(TextRun{std::move(run.text), state.fontFor(&document, run.font)});
  }
  document.frames.push_back(std::move(frame));
}

}  // namespace

Document& Documents::State::requireCurrent() const {
  Document* document = currentDocument();
  if (!document) throw DocumentError("no document is open");
  return *document;
}

// FontCatalog::installed always returns a record, so the result is never null.
std::shared_ptr<FontRecord> Documents::State::fontFor(const Document* document, const std::string& name) {
  if (document) {
    auto defined = document->definedFonts.find(name);
    if (defined != document->definedFonts.end()) return defined->second;
  }
  return fonts.installed(name);
}

Documents::Documents(Host& host) : state_(std::make_unique<State>(host)) {}

Documents::~Documents() = default;

void Documents::installSuites() {
  SuiteRegistry& suites = state_->host.suites();
  suites.add(kAIDocumentSuite, kAIDocumentSuiteVersion, documentSuiteTable());
  suites.add(kAIDocumentListSuite, kAIDocumentListSuiteVersion, documentListSuiteTable());
  suites.add(kAIDictionarySuite, kAIDictionarySuiteVersion, dictionarySuiteTable());
  suites.add(kAIArraySuite, kAIArraySuiteVersion, arraySuiteTable());
  suites.add(kAIEntrySuite, kAIEntrySuiteVersion, entrySuiteTable());
  suites.add(kAIUnicodeStringSuite, kAIUnicodeStringSuiteVersion, unicodeStringSuiteTable());
  suites.add(kAIFilePathSuite, kAIFilePathSuiteVersion, filePathSuiteTable());
  suites.add(kAIFontSuite, kAIFontSuiteVersion, fontSuiteTable());
  suites.add(kAIUserSuite, kAIUserSuiteVersion, userSuiteTable());
  suites.add(kAIMatchingArtSuite, kAIMatchingArtSuiteVersion, matchingArtSuiteTable());
  suites.add(kAITextFrameSuite, kAITextFrameSuiteVersion, textFrameSuiteTable());
  suites.add(kATETextSuite, kATETextSuiteVersion, textSuiteTable());
}

// untitledCount restarts, so the next new document is Untitled-1 again.
void Documents::reset() {
  State& state = *state_;
  state.documents.clear();
  state.current = -1;
  state.untitledCount = 0;
  state.objects.clear();
  state.progress.clear();
  state.progressOpen = false;
  state.matchingArt.clear();
}

void Documents::newDocument() {
  State& state = *state_;
  auto document = std::make_shared<Document>();
  // The count only grows until reset, so closing Untitled-2 does not free its number.
  document->workingName = "Untitled-" + std::to_string(++state.untitledCount);
  state.documents.push_back(document);
  state.current = static_cast<int32_t>(state.documents.size()) - 1;
  state.host.transcript().add("document new: " + document->workingName);
  state.host.notifiers().notify(kAIDocumentNewNotifier);
  state.host.notifiers().notify(kAIDocumentChangedNotifier);
  checkHeldReferences();
}

void Documents::openDocument(const std::string& path) {
  State& state = *state_;
  const std::string absolute = absolutePath(path);
  // A file that is already open is made current rather than read again. Paths are compared after
  // absolutePath, so "./a.ai" and "a.ai" from one folder match.
  for (size_t i = 0; i < state.documents.size(); ++i) {
    if (state.documents[i]->path == absolute) {
      switchTo(static_cast<int32_t>(i));
      return;
    }
  }
  DocumentContent content = readDocumentFile(absolute);
  auto document = std::make_shared<Document>();
  // Set before the fonts are made, because fontDefinedBy resolves relative files through
  // document->folder().
  document->path = absolute;
  document->workingName = fileName(absolute);
  // Fonts must come before frames: addFrame looks in definedFonts, and frames added first would
  // bind their runs to installed fonts of those names.
  for (const FontDefinition& definition : content.fonts) {
    document->definedFonts[definition.name] = fontDefinedBy(definition, document);
  }
  document->frames.reserve(content.frames.size());
  for (auto& runs : content.frames) addFrame(state, *document, std::move(runs));
  document->dictionary = makeDictionaryObject(std::move(content.dictionary));

  state.documents.push_back(document);
  state.current = static_cast<int32_t>(state.documents.size()) - 1;
  state.host.transcript().add("document opened: " + Transcript::oneLine(document->workingName));
  state.host.notifiers().notify(kAIDocumentOpenedNotifier);
  state.host.notifiers().notify(kAIDocumentChangedNotifier);
  checkHeldReferences();
}

void Documents::saveDocument() {
  State& state = *state_;
  Document& document = state.requireCurrent();
  if (document.path.empty()) throw DocumentError(document.workingName + " has never been saved: use save-as");
  // keep holds the Document, so the reference above stays valid even if a notifier handler closes
  // it.
  auto keep = state.documents[state.current];
  state.host.notifiers().notify(kAIBeforeSaveNotifier);
  checkHeldReferences();
  // modified is cleared only after writeDocumentFile returns.
  writeDocumentFile(document.path, contentOf(document, document.folder()));
  document.modified = false;
  state.host.transcript().add("file written: " + Transcript::oneLine(document.path));
  state.host.transcript().add("document saved: " + Transcript::oneLine(document.workingName));
  state.host.notifiers().notify(kAIAfterSaveNotifier);
  checkHeldReferences();
}

void Documents::saveDocumentAs(const std::string& path) {
  State& state = *state_;
  Document& document = state.requireCurrent();
  auto keep = state.documents[state.current];
  const std::string absolute = absolutePath(path);
  state.host.notifiers().notify(kAIBeforeSaveAsNotifier);
  checkHeldReferences();
  // Relative font files are written relative to the new file's folder, so saving into another
  // folder rewrites them from there.
  writeDocumentFile(absolute, contentOf(document, fs::path(absolute).parent_path().string()));
  document.path = absolute;
  document.workingName = fileName(absolute);
  document.modified = false;
  state.host.transcript().add("file written: " + Transcript::oneLine(document.path));
  state.host.transcript().add("document saved as: " + Transcript::oneLine(document.workingName));
  state.host.notifiers().notify(kAIAfterSaveAsNotifier);
  checkHeldReferences();
}

void Documents::closeDocument() {
  State& state = *state_;
  state.requireCurrent();
  // closing keeps the document alive for the transcript line after the erase. Its references, and
  // its frames' references, are forgotten first.
  auto closing = state.documents[state.current];
  state.objects.forget(*closing);
  for (const auto& frame : closing->frames) state.objects.forget(*frame);
  state.documents.erase(state.documents.begin() + state.current);
  const int32_t left = static_cast<int32_t>(state.documents.size());
  // Closing index 2 of three leaves current at 1. Closing index 0 of three keeps current at 0,
  // which is now the document that followed it.
  state.current = left == 0 ? -1 : std::min(state.current, left - 1);
  state.host.transcript().add("document closed: " + Transcript::oneLine(closing->workingName));
  state.host.notifiers().notify(kAIDocumentClosedNotifier);
  if (state.current >= 0) state.host.notifiers().notify(kAIDocumentChangedNotifier);
  checkHeldReferences();
}

void Documents::switchTo(int32_t index) {
  State& state = *state_;
  if (index < 0 || index >= count()) {
    throw DocumentError("no document " + std::to_string(index) + " (" + std::to_string(count()) + " open)");
  }
  if (index == state.current) return;
  state.current = index;
  state.host.transcript().add("document current: " + Transcript::oneLine(state.documents[index]->workingName));
  state.host.notifiers().notify(kAIDocumentChangedNotifier);
  checkHeldReferences();
}

void Documents::addTextFrame(const std::vector<TextRunSpec>& runs) {
  Document& document = state_->requireCurrent();
  // runs is copied because addFrame takes its runs by value and moves their text out.
  addFrame(*state_, document, runs);
  document.modified = true;
}

void Documents::defineFont(const std::string& name, const std::vector<std::string>& files, bool activated,
                           const std::string& displayName) {
  Document& document = state_->requireCurrent();
  // The weak back-reference needs the document's shared_ptr, so it is taken from
  // documents[current] rather than from the reference above.
  auto font = fontDefinedBy(FontDefinition{name, displayName, files, activated}, state_->documents[state_->current]);
  document.definedFonts[name] = font;
  // Every run of this name is repointed to the new record, whether it held an installed record or
  // an earlier definition.
  for (auto& frame : document.frames) {
    for (TextRun& run : frame->runs) {
      if (run.font->name == name) run.font = font;
    }
  }
  document.modified = true;
}

std::optional<EntryValue> Documents::dictionaryEntry(const std::string& key) const {
  const Document& document = state_->requireCurrent();
  auto found = document.dictionary->entries.find(key);
  if (found == document.dictionary->entries.end()) return std::nullopt;
  return entryValueOf(*found->second);
}

std::shared_ptr<const std::string> Documents::arrayBinaryEntry(const std::string& key, size_t index) const {
  // The aliasing constructor below shares ownership of the EntryObject but points at its bytes, so
  // the string outlives the entry's removal from the array while the caller holds it.
  const std::shared_ptr<const void> identity = arrayEntryIdentity(key, index);
  if (!identity) return nullptr;
  const auto* entry = static_cast<const EntryObject*>(identity.get());
  if (entry->type != EntryType::Binary) return nullptr;
  return std::shared_ptr<const std::string>(identity, &entry->bytes);
}

std::shared_ptr<const void> Documents::arrayEntryIdentity(const std::string& key, size_t index) const {
  const Document& document = state_->requireCurrent();
  auto found = document.dictionary->entries.find(key);
  // A missing key, a non-array entry, a null array or an index past the end all give null; only a
  // missing document throws.
  if (found == document.dictionary->entries.end() || found->second->type != EntryType::Array) return nullptr;
  const ArrayObject* array = found->second->array.get();
  if (!array || index >= array->entries.size()) return nullptr;
  return array->entries[index];
}

void Documents::setDictionaryEntry(const std::string& key, const EntryValue& value) {
  Document& document = state_->requireCurrent();
  // A fresh EntryObject replaces the old one because entries never change, so anyone holding the
  // old entry keeps the old value.
  document.dictionary->entries[key] = makeEntryObject(value);
  document.modified = true;
}

FontDescription Documents::font(const std::string& name) const {
  // With no document open, fontFor skips document fonts and only the installed ones are searched.
  std::shared_ptr<FontRecord> font = state_->fontFor(state_->currentDocument(), name);
  return FontDescription{font->displayName, font->files, font->isActivated()};
}

int32_t Documents::count() const { return static_cast<int32_t>(state_->documents.size()); }

std::vector<DocumentSummary> Documents::summaries() const {
  std::vector<DocumentSummary> list;
  for (const auto& document : state_->documents) {
    list.push_back(DocumentSummary{document->workingName, document->path, document->modified});
  }
  return list;
}

int32_t Documents::currentIndex() const { return state_->current; }

std::string Documents::currentName() const {
  const Document* document = state_->currentDocument();
  return document ? document->workingName : "";
}

std::string Documents::currentPath() const {
  const Document* document = state_->currentDocument();
  return document ? document->path : "";
}

bool Documents::modified() const {
  const Document* document = state_->currentDocument();
  return document && document->modified;
}

int32_t Documents::textFrameCount() const {
  const Document* document = state_->currentDocument();
  return document ? static_cast<int32_t>(document->frames.size()) : 0;
}

const std::vector<ProgressRecord>& Documents::progressShown() const { return state_->progress; }

void Documents::checkHeldReferences() {
  if (state_->host.inMessage()) return;
  state_->objects.reportHeld();
}

}  // namespace aihost
