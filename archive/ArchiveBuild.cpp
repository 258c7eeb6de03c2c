// Collects the font files of the current document's text, zips them in a workspace of the host's
// user folder and appends the zip and the list of fonts to the record.
#include <algorithm>
#include <map>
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
const size_t kMaxZippedFiles = 100;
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
  std::vector<std::string> copiedFiles;
  std::vector<ai::UnicodeString> copiedFontNames;
  std::vector<std::string> notActivatedNames;  // each once, in the order found
  bool notActivated = false;
  // Workspace file -> the source this build copied there last.
  std::map<std::string, std::string> lastCopiedTo;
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

// Copies source to destination, unless this build's last copy there was of the same source: a font
// used by many runs would otherwise be copied once per run. A later copy of another source with the
// same file name still replaces it, so the file copied last wins; one that fails leaves the earlier
// copy whole.
bool copyIntoWorkspace(const std::string& source, const std::string& destination, Collected& collected) {
  const auto last = collected.lastCopiedTo.find(destination);
  if (last != collected.lastCopiedTo.end() && last->second == source) return true;
  if (!hdi::core::copyFile(source, destination)) return false;
  collected.lastCopiedTo[destination] = source;
  return true;
}

// Copies every file of the font into the workspace and notes a font that is not activated.
void collectFont(AIFontKey key, const std::string& workspace, Collected& collected) {
  AIFontInfo info = {};
  gFontSuite->GetFontInfo(key, &info);
  int32_t fileCount = 0;
  const AIErr countResult = gFontSuite->CountFontFiles(key, &fileCount);
  for (int32_t index = 0; index < fileCount; ++index) {
    FilePath file;
    if (gFontSuite->GetFontFilePath(key, index, file.get()) == kSPNoError) {
      ai::UnicodeString source;
      ai::UnicodeString fileName;
      ai::UnicodeString fontName;
      gFilePathSuite->GetFullPath(file.get(), 0, source.ref());
      gFilePathSuite->GetFileName(file.get(), 0, fileName.ref());
      gFontSuite->GetFontDisplayName(key, fontName.ref(), 0);
      const std::string destination = workspace + fileName.as_UTF8();
      if (copyIntoWorkspace(source.as_UTF8(), destination, collected)) {
        collected.copiedFiles.push_back(destination);
        collected.copiedFontNames.push_back(std::move(fontName));
      }
    }
    if (countResult != kSPNoError || info.notActivated != 0) {
      ai::UnicodeString name;
      if (gFontSuite->GetFontDisplayName(key, name.ref(), 0) == kSPNoError) {
        const std::string utf8 = name.as_UTF8();
        if (!contains(collected.notActivatedNames, utf8)) collected.notActivatedNames.push_back(utf8);
      }
      collected.notActivated = true;
    }
  }
}

// The first files to zip: byte order, each path once.
std::vector<std::string> filesToZip(std::vector<std::string> files) {
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  if (files.size() > kMaxZippedFiles) files.resize(kMaxZippedFiles);
  return files;
}

// "Contains fonts:" and a line per copied font in the host's order, leaving out those not activated.
ai::UnicodeString fontList(const std::vector<ai::UnicodeString>& copiedNames,
                           const std::vector<std::string>& notActivated) {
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
    if (contains(notActivated, names[i].as_UTF8())) continue;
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

  Collected collected;
  const std::string workspace = userFolder() + kWorkspaceName;
  moveToTrashIfPresent(workspace);
  if (!hdi::core::createFolder(workspace, kWorkspaceMode)) {
    progress.end();
    hdi::core::alert(kWorkspaceAlert);
    return kSPNoError;
  }

  const int32_t frameCount = static_cast<int32_t>(frames.size());
  for (int32_t i = 0; i < frameCount; ++i) {
    progress.show(i, frameCount);
    const std::unique_ptr<hdi::core::TextRange> text = frames[i]->textRange();
    if (!text) continue;
    for (const auto& run : text->runs()) {
      const AIFontKey key = fontKeyOfRun(*run);
      if (key) collectFont(key, workspace, collected);
    }
  }

  const std::string zipPath = userFolder() + kZipName;
  const std::vector<std::string> zipped = filesToZip(collected.copiedFiles);
  std::vector<const char*> zippedPaths;
  for (const std::string& path : zipped) zippedPaths.push_back(path.c_str());
  moveToTrashIfPresent(zipPath);
  const int written = writeZip(zipPath, zippedPaths.data(), static_cast<int>(zippedPaths.size()));
  progress.end();
  if (written < 0) {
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

  const ai::UnicodeString list = fontList(collected.copiedFontNames, collected.notActivatedNames);
  const std::string listText = list.as_UTF8();
  if (!listText.empty() && listText.back() != ':') archivedIndicator.setTooltip(listText);
  result = gArraySuite->AppendEntry(record, gEntrySuite->FromUnicodeString(list.ref()));

  if (collected.notActivated) {
    std::string alertText = kNotActivatedHead;
    for (const std::string& name : collected.notActivatedNames) alertText += name + "\n";
    gUserSuite->ErrorAlert(ai::UnicodeString(alertText).ref());
  }

  moveToTrashIfPresent(workspace);
  moveToTrashIfPresent(zipPath);
  completed = result == kSPNoError;
  return result;
}

}  // namespace tcove
