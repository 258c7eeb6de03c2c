// Collects the font files of the current document's text, zips them in a workspace of the host's
// user folder and appends the zip and the list of fonts to the record.
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "AIUnicodeString.hpp"
#include "ATETypes.hpp"
#include "HostSuitePointers.h"
#include "Plugin.h"
#include "RecordAccess.h"
#include "WorkspaceFiles.h"
#include "ZipReadBack.h"
#include "ZipWriter.h"
#include "hdicore/Alert.h"
#include "hdicore/FileServices.h"
#include "hdicore/Illustrator.h"

namespace tcove {

namespace {

const char kNoFontsTooltip[] = "No fonts were added to the archive";
const char kProgressText[] = "Copying Font Files...";
const char kWorkspaceName[] = "m31c_tmp/";
const char kZipName[] = "m31c_tmp.zip";
const char kFontListHead[] = "Contains fonts:";
const char kNotActivatedHead[] = "These Fonts are not Activated and Could Not Be Copied by Typecove:\n\n";
const char kWorkspaceAlert[] = "Please report bug 868: Cannot create workspace to gather font files";
const char kZipAlert[] = "Typecove could not create the font zip archive";
const char kEmbedAlert[] = "Typecove could not embed the font archive";
// Everyone may read, write and enter.
const int kWorkspaceMode = 0777;
const AIErr kZipFailed = 0x6f6f7073;  // 'oops'

// The host's progress display, ended at the latest when this goes.
class ProgressDisplay {
 public:
  explicit ProgressDisplay(const char* text) { gUserSuite->SetProgressText(ai::UnicodeString(text).ref()); }
  ~ProgressDisplay() { end(); }
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  void show(int32_t current, int32_t maximum) { gUserSuite->UpdateProgress(current, maximum); }
  void end() {
    if (ended_) return;
    ended_ = true;
    gUserSuite->CloseProgress();
  }

 private:
  bool ended_ = false;
};

std::string userFolder() { return hdi::core::Illustrator::instance()->folderPath(hdi::core::UserWritableFolder); }

// A link there goes to the trash itself: nothing of the build may reach through it.
void moveToTrashIfPresent(const std::string& path) {
  if (hdi::core::pathOrLinkExists(path)) hdi::core::deletePath(path);
}

// What the walk over the document's text gathered.
struct Collected {
  explicit Collected(const std::string& workspace) : workspace(workspace) {}

  WorkspaceFiles workspace;
  std::vector<std::string> copiedFiles;
  std::vector<ai::UnicodeString> copiedFontNames;
  // Fonts found not activated, without files, or with a file not supplied or unreadable: each once, in
  // the order found. Those of them with a file copied after all are not named in the alert.
  std::vector<std::string> uncopiedNames;
  // A font not activated, none of whose files were copied, had no name to give: the alert still shows.
  bool namelessNotActivated = false;
};

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The host's key of the run's font: the text engine's, else the first of its characters'. A key the
// Font suite hands back counts whatever result code comes with it.
AIFontKey fontKeyOfRun(const hdi::core::TextRange& run) {
  AIFontKey key = nullptr;
  const auto charFonts = run.charInspector().fonts();
  if (!charFonts.empty()) key = charFonts.front()->aiFontKey();
  const ATE::IFont engineFont = run.ateTextRange().GetUniqueCharFeatures().GetFont(nullptr);
  AIFontKey engineKey = nullptr;
  if (!engineFont.IsNull()) gFontSuite->FontFromATEFont(engineFont.GetRef(), &engineKey);
  if (engineKey) key = engineKey;
  return key;
}

// toldWithoutName: the font is told of in the alert even when it has no name to give.
void noteUncopied(AIFontKey key, bool toldWithoutName, Collected& collected) {
  ai::UnicodeString name;
  if (gFontSuite->GetFontDisplayName(key, name.ref(), 0) != kSPNoError) {
    if (toldWithoutName) collected.namelessNotActivated = true;
    return;
  }
  const std::string utf8 = name.as_UTF8();
  if (!contains(collected.uncopiedNames, utf8)) collected.uncopiedNames.push_back(utf8);
}

// Copies every file of the font into the workspace; a source used by many runs is copied once. A font
// not activated, without files, or with a file not supplied or unreadable is noted for the alert. False
// when the workspace cannot take a copy (a full disk, a size limit, a write error).
bool collectFont(AIFontKey key, Collected& collected) {
  AIFontInfo info = {};
  gFontSuite->GetFontInfo(key, &info);
  int32_t fileCount = 0;
  const AIErr countResult = gFontSuite->CountFontFiles(key, &fileCount);
  const bool notActivated = countResult != kSPNoError || info.notActivated != 0;
  bool uncopied = fileCount <= 0 || notActivated;
  bool fileCopied = false;
  for (int32_t index = 0; index < fileCount; ++index) {
    FilePath file;
    if (gFontSuite->GetFontFilePath(key, index, file.get()) != kSPNoError) {
      uncopied = true;
      continue;
    }
    ai::UnicodeString source;
    ai::UnicodeString fileName;
    ai::UnicodeString fontName;
    gFilePathSuite->GetFullPath(file.get(), 0, source.ref());
    gFilePathSuite->GetFileName(file.get(), 0, fileName.ref());
    gFontSuite->GetFontDisplayName(key, fontName.ref(), 0);
    std::string destination;
    switch (collected.workspace.copy(source.as_UTF8(), fileName.as_UTF8(), destination)) {
      case hdi::core::FileCopy::Copied:
        fileCopied = true;
        collected.copiedFiles.push_back(destination);
        collected.copiedFontNames.push_back(std::move(fontName));
        break;
      case hdi::core::FileCopy::SourceUnreadable: uncopied = true; break;
      case hdi::core::FileCopy::DestinationUnwritable: return false;
    }
  }
  if (uncopied) noteUncopied(key, notActivated && fileCount > 0 && !fileCopied, collected);
  return true;
}

// Walks every run of every frame, a progress step per frame. False when the workspace could not take a
// copy: the walk stops there.
bool collectFonts(const hdi::core::ArtVector& frames, ProgressDisplay& progress, Collected& collected) {
  const int32_t frameCount = static_cast<int32_t>(frames.size());
  for (int32_t i = 0; i < frameCount; ++i) {
    progress.show(i, frameCount);
    const std::unique_ptr<hdi::core::TextRange> text = frames[i]->textRange();
    if (!text) continue;
    for (const auto& run : text->runs()) {
      const AIFontKey key = fontKeyOfRun(*run);
      if (key && !collectFont(key, collected)) return false;
    }
  }
  return true;
}

// Zips every copied file, in byte order of their paths, each once, into a new zip at zipPath.
bool zipCopies(const std::string& zipPath, std::vector<std::string> files) {
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  std::vector<const char*> paths;
  for (const std::string& path : files) paths.push_back(path.c_str());
  moveToTrashIfPresent(zipPath);
  return writeZip(zipPath, paths.data(), static_cast<int>(paths.size())) >= 0;
}

// The alert's names: the fonts noted, in their order, but for those of which a file was copied.
std::vector<std::string> namesNotCopied(const Collected& collected) {
  std::unordered_set<std::string> copied;
  for (const ai::UnicodeString& name : collected.copiedFontNames) copied.insert(name.as_UTF8());
  std::vector<std::string> names;
  for (const std::string& name : collected.uncopiedNames) {
    if (copied.count(name) == 0) names.push_back(name);
  }
  return names;
}

// "Contains fonts:" and a line per font of which a file was copied, in the host's order.
ai::UnicodeString fontList(const std::vector<ai::UnicodeString>& copiedNames) {
  // A name is collected once per copied file; its repeats in the same text go before the host's sort,
  // which would otherwise compare each of them.
  std::vector<ai::UnicodeString> names;
  std::unordered_set<std::string> seen;
  for (const ai::UnicodeString& name : copiedNames) {
    if (seen.insert(name.as_UTF8()).second) names.push_back(name);
  }
  std::sort(names.begin(), names.end(),
            [](const ai::UnicodeString& a, const ai::UnicodeString& b) { return a.compare(b) < 0; });
  ai::UnicodeString list(kFontListHead);
  const ai::UnicodeString lineBreak("\n");
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0 && names[i].compare(names[i - 1]) == 0) continue;
    list.append(lineBreak).append(names[i]);
  }
  return list;
}

}  // namespace

AIErr Plugin::buildArchive(AIArrayRef record, bool& completed) {
  completed = false;
  if (!hostSuitesAvailable()) return kSPNoError;
  archivedIndicator.setTooltip(kNoFontsTooltip);

  const hdi::core::ArtVector frames =
      hdi::core::Illustrator::instance()->currentDocument()->artOfTypes(hdi::core::ArtTypeTextFrame);
  if (frames.empty()) {
    completed = true;
    return kSPNoError;
  }
  ProgressDisplay progress(kProgressText);

  const std::string workspace = userFolder() + kWorkspaceName;
  moveToTrashIfPresent(workspace);
  if (!hdi::core::createFolder(workspace, kWorkspaceMode)) {
    progress.end();
    hdi::core::alert(kWorkspaceAlert);
    return kSPNoError;
  }

  // A workspace that cannot take a copy would give a zip short of fonts the document has: the build
  // fails as one whose zip cannot be written, before the zip is touched.
  Collected collected(workspace);
  const bool collectedAll = collectFonts(frames, progress, collected);
  const std::string zipPath = userFolder() + kZipName;
  const bool zipped = collectedAll && zipCopies(zipPath, collected.copiedFiles);
  progress.end();
  if (!zipped) {
    hdi::core::alert(kZipAlert);
    return kZipFailed;
  }

  // A zip that cannot be read back whole, or too large for the entry, is never embedded.
  std::string zipBytes;
  const ZipReadBack readBack = readZipForRecord(zipPath, zipBytes);
  AIErr result = readBack == ZipReadBack::Read ? kSPNoError
                 : readBack == ZipReadBack::TooLarge ? kSPOutOfMemoryError
                                                     : kAIIOError;
  if (result == kSPNoError) {
    result = gArraySuite->AppendEntry(
        record, gEntrySuite->FromBinary(zipBytes.data(), static_cast<int32_t>(zipBytes.size())));
  }
  if (result != kSPNoError) {
    hdi::core::alert(kEmbedAlert);
    return result;
  }

  const ai::UnicodeString list = fontList(collected.copiedFontNames);
  const std::string listText = list.as_UTF8();
  if (!listText.empty() && listText.back() != ':') archivedIndicator.setTooltip(listText);
  result = gArraySuite->AppendEntry(record, gEntrySuite->FromUnicodeString(list.ref()));

  const std::vector<std::string> notCopied = namesNotCopied(collected);
  if (!notCopied.empty() || collected.namelessNotActivated) {
    std::string alertText = kNotActivatedHead;
    for (const std::string& name : notCopied) alertText += name + "\n";
    gUserSuite->ErrorAlert(ai::UnicodeString(alertText).ref());
  }

  moveToTrashIfPresent(workspace);
  moveToTrashIfPresent(zipPath);
  completed = result == kSPNoError;
  return result;
}

}  // namespace tcove
