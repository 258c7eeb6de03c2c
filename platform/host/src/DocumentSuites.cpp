// The Document suite (the current document's file, modified flag and dictionary) and the Document
// List suite.
#include "DocumentSuiteTables.h"
#include "DocumentsState.h"

namespace aihost {

namespace {

using State = Documents::State;

// Writes into a FilePath object the caller already holds. The object is checked before any
// document is needed, so a bad reference gives kSPBadParameterError even with no document open.
AIErr getDocumentFileSpecification(AIFilePathRef file) {
  return onDocuments(kAIDocumentSuite, [&](State& state) -> AIErr {
    if (!file) return kSPBadParameterError;
    auto* path = state.objects.use<FilePathObject>(file, ObjectKind::FilePath,
                                                   "AI Document Suite GetDocumentFileSpecification");
    if (!path) return kSPBadParameterError;
    const Document* document = state.currentDocument();
    if (!document) return kAINoDocumentError;
    // An unsaved document has no path, so its working name, such as Untitled-1, is given instead.
    path->utf8 = document->path.empty() ? document->workingName : document->path;
    return kSPNoError;
  });
}

AIErr setDocumentModified(AIBoolean modified) {
  return onDocuments(kAIDocumentSuite, [&](State& state) -> AIErr {
    Document* document = state.currentDocument();
    if (!document) return kAINoDocumentError;
    document->modified = modified != 0;
    return kSPNoError;
  });
}

// The out-parameter is cleared before anything can fail, so the caller sees null on
// kAINoDocumentError. On success it names the document's own dictionary, so edits through the
// Dictionary suite change the document.
AIErr getDictionary(AIDictionaryRef* dictionary) {
  return onDocuments(kAIDocumentSuite, [&](State& state) -> AIErr {
    if (!dictionary) return kSPBadParameterError;
    *dictionary = nullptr;
    const Document* document = state.currentDocument();
    if (!document) return kAINoDocumentError;
    *dictionary = reinterpret_cast<AIDictionaryRef>(state.objects.handOut(document->dictionary, ObjectKind::Dictionary));
    return kSPNoError;
  });
}

AIErr countDocuments(int32_t* count) {
  return onDocuments(kAIDocumentListSuite, [&](State& state) -> AIErr {
    if (!count) return kSPBadParameterError;
    *count = static_cast<int32_t>(state.documents.size());
    return kSPNoError;
  });
}

AIErr getNthDocument(int32_t index, AIDocumentHandle* document) {
  return onDocuments(kAIDocumentListSuite, [&](State& state) -> AIErr {
    if (!document) return kSPBadParameterError;
    *document = nullptr;
    // An index outside 0 to count-1 leaves the handle null; with two documents, index 2 fails.
    if (index < 0 || index >= static_cast<int32_t>(state.documents.size())) return kSPBadParameterError;
    *document = reinterpret_cast<AIDocumentHandle>(state.objects.handOut(state.documents[index], ObjectKind::Document));
    return kSPNoError;
  });
}

AIErr getCurrentDocument(AIDocumentHandle* document) {
  return onDocuments(kAIDocumentListSuite, [&](State& state) -> AIErr {
    if (!document) return kSPBadParameterError;
    *document = nullptr;
    // current is -1 whenever no document is open.
    if (state.current < 0) return kAINoDocumentError;
    *document =
        reinterpret_cast<AIDocumentHandle>(state.objects.handOut(state.documents[state.current], ObjectKind::Document));
    return kSPNoError;
  });
}

}  // namespace

const AIDocumentSuite* documentSuiteTable() {
  static const AIDocumentSuite suite = [] {
    // Zero-initialized, so every member other than the three set below is null.
    AIDocumentSuite table{};
    table.GetDocumentFileSpecification = &getDocumentFileSpecification;
    table.SetDocumentModified = &setDocumentModified;
    table.GetDictionary = &getDictionary;
    return table;
  }();
  return &suite;
}

const AIDocumentListSuite* documentListSuiteTable() {
  // Positional, so the order must follow the suite struct's members.
  static const AIDocumentListSuite suite = {&countDocuments, &getNthDocument, &getCurrentDocument};
  return &suite;
}

}  // namespace aihost
