// The Font suite: the fonts behind the text engine's fonts, their files and names.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "DocumentSuiteTables.h"
#include "DocumentsState.h"
#include "WholeFile.h"
#include "aihost/Transcript.h"

namespace aihost {

namespace {

using State = Documents::State;

FontRecord* fontOf(State& state, AIFontKey font, const char* where) {
  return font ? state.objects.use<FontRecord>(font, ObjectKind::FontKey, where) : nullptr;
}

// 0 TrueType, 1 OpenType CFF, 2 Type 1, -1 unknown: from the first file's extension (asked for every
// run of a document, so read off the text without a path object).
int32_t technologyOf(const FontRecord& font) {
  if (font.files.empty()) return -1;
  const std::string& file = font.files.front();
  const size_t nameStart = file.rfind('/') + 1;  // 0 without a separator
  const size_t dot = file.rfind('.');
  // A name that only starts with a dot has no extension.
  if (dot == std::string::npos || dot <= nameStart) return -1;
  std::string extension = file.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".ttf" || extension == ".ttc") return 0;
  if (extension == ".otf") return 1;
  if (extension == ".pfb" || extension == ".pfm" || extension == ".pfa" || extension == ".afm") return 2;
  return -1;
}

// The real path of path (absolute, lexically normal), every link resolved. A part that does not exist
// is taken as written below the nearest folder that does, unless a link leading nowhere stands in its
// way. False with errno when it cannot be resolved.
bool realPathOf(const std::string& path, std::string& real) {
  std::filesystem::path existing(path);
  std::string missing;  // what lies below existing, which does not exist
  for (;;) {
    if (char* resolved = ::realpath(existing.c_str(), nullptr)) {
      real = resolved;
      std::free(resolved);
      if (!missing.empty()) real += (real == "/" ? "" : "/") + missing;
      return true;
    }
    if (errno != ENOENT) return false;
    struct stat info;
    if (::lstat(existing.c_str(), &info) == 0) {
      errno = ENOENT;  // a link to nothing
      return false;
    }
    if (!existing.has_relative_path()) return false;
    missing = missing.empty() ? existing.filename().string() : existing.filename().string() + "/" + missing;
    existing = existing.parent_path();
  }
}

// Why the file that a document's font names is not supplied: a document's own font files lie inside its
// folder, as a document-fonts folder beside it does, where its real path is judged, links resolved. ""
// when it is supplied. A file inside that does not exist is supplied all the same (copying it fails).
std::string whyNotSupplied(const FontRecord& font, const std::string& file) {
  const std::shared_ptr<const Document> document = font.document.lock();
  if (!document) return "its document is closed";
  const std::string folder = document->folder();
  std::string realFolder;
  if (!realPathOf(folder, realFolder)) return "the document's folder " + inQuotes(folder) + becauseOf(errno);
  std::string real;
  if (!realPathOf(file, real)) return "its real path cannot be resolved" + becauseOf(errno);
  const std::string inside = realFolder == "/" ? realFolder : realFolder + "/";
  if (real.size() > inside.size() && real.compare(0, inside.size(), inside) == 0) return "";
  return "it lies outside the document's folder " + inQuotes(folder) +
         (real == file ? std::string() : " (its real path is " + inQuotes(real) + ")");
}

// Whether the font's file at index is supplied; the host tells once per font and file why one is not.
bool supplies(State& state, const FontRecord& font, size_t index) {
  if (!font.definedByDocument) return true;
  const std::string& file = font.files[index];
  const std::string why = whyNotSupplied(font, file);
  if (why.empty()) return true;
  if (state.passedOverFiles.insert({font.name, file}).second) {
    state.host.tell("passed over file " + inQuotes(file) + " of font " + inQuotes(font.displayName) + ": " + why);
  }
  return false;
}

AIErr getFontInfo(AIFontKey font, AIFontInfo* info) {
  return onDocuments(kAIFontSuite, [&](State& state) -> AIErr {
    FontRecord* record = fontOf(state, font, "AI Font Suite GetFontInfo");
    if (!record || !info) return kSPBadParameterError;
    std::memset(info, 0, sizeof(*info));
    info->technology = technologyOf(*record);
    info->faceCount = 1;
    info->fileCount = static_cast<int32_t>(record->files.size());
    info->notActivated = record->isActivated() ? 0 : 1;
    return kSPNoError;
  });
}

AIErr fontFromATEFont(ATEFontRef ateFont, AIFontKey* font) {
  return onDocuments(kAIFontSuite, [&](State& state) -> AIErr {
    if (!ateFont || !font) return kSPBadParameterError;
    auto* engineFont =
        state.objects.use<TextEngineFontObject>(ateFont, ObjectKind::TextEngineFont, "AI Font Suite FontFromATEFont");
    if (!engineFont) return kSPBadParameterError;
    *font = reinterpret_cast<AIFontKey>(state.objects.handOut(engineFont->font, ObjectKind::FontKey));
    return kSPNoError;
  });
}

AIErr countFontFiles(AIFontKey font, int32_t* count) {
  return onDocuments(kAIFontSuite, [&](State& state) -> AIErr {
    FontRecord* record = fontOf(state, font, "AI Font Suite CountFontFiles");
    if (!record || !count) return kSPBadParameterError;
    *count = static_cast<int32_t>(record->files.size());
    return record->isActivated() ? kSPNoError : kAINotFoundError;
  });
}

AIErr getFontFilePath(AIFontKey font, int32_t index, AIFilePathRef path) {
  return onDocuments(kAIFontSuite, [&](State& state) -> AIErr {
    const char* where = "AI Font Suite GetFontFilePath";
    FontRecord* record = fontOf(state, font, where);
    auto* target = path ? state.objects.use<FilePathObject>(path, ObjectKind::FilePath, where) : nullptr;
    if (!record || !target || index < 0 || index >= static_cast<int32_t>(record->files.size())) {
      return kSPBadParameterError;
    }
    if (!supplies(state, *record, static_cast<size_t>(index))) return kAINotFoundError;
    target->utf8 = record->files[index];
    return kSPNoError;
  });
}

AIErr getFontDisplayName(AIFontKey font, AIUnicodeStringRef name, AIBoolean native) {
  return onDocuments(kAIFontSuite, [&](State& state) -> AIErr {
    const char* where = "AI Font Suite GetFontDisplayName";
    FontRecord* record = fontOf(state, font, where);
    auto* target = name ? state.objects.use<UnicodeStringObject>(name, ObjectKind::UnicodeString, where) : nullptr;
    if (!record || !target) return kSPBadParameterError;
    if (native) {
      state.host.recordProblem(std::string(where) + ": native must be 0");
      return kSPBadParameterError;
    }
    target->utf8 = record->displayName;
    return kSPNoError;
  });
}

}  // namespace

const AIFontSuite* fontSuiteTable() {
  static const AIFontSuite suite = [] {
    AIFontSuite table{};
    table.GetFontInfo = &getFontInfo;
    table.FontFromATEFont = &fontFromATEFont;
    table.CountFontFiles = &countFontFiles;
    table.GetFontFilePath = &getFontFilePath;
    table.GetFontDisplayName = &getFontDisplayName;
    return table;
  }();
  return &suite;
}

}  // namespace aihost
