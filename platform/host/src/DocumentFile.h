// The host's document file: JSON of our own, described in platform/host/document-format.md.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "aihost/Documents.h"

namespace aihost {

// A font a document names its files for.
struct FontDefinition {
  std::string name;
  std::string displayName;  // "" = the name
  std::vector<std::string> files;  // as written: absolute, or relative to the document's folder
  bool activated = true;
};

struct DocumentContent {
  std::vector<FontDefinition> fonts;
  std::vector<std::vector<TextRunSpec>> frames;
  std::map<std::string, EntryValue> dictionary;
};

// Reads the text of a document file; source names it in error messages. Throws DocumentError saying
// what is wrong and where (not JSON, no or another format version, a malformed part).
DocumentContent parseDocument(const std::string& text, const std::string& source);
std::string serializeDocument(const DocumentContent& content);

// Reads the document file at path. Throws DocumentError naming path: why it cannot be read (the system's
// reason, no regular file, larger than kMaxFileBytes or than memory takes) or what parseDocument finds.
DocumentContent readDocumentFile(const std::string& path);
// Writes the whole file beside path first and then moves it in place, so a failed write leaves the
// old file as it was. Throws DocumentError naming path and the system's reason.
void writeDocumentFile(const std::string& path, const DocumentContent& content);

}  // namespace aihost
