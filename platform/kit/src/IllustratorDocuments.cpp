// The documents side of the host as the kit presents it: the open documents, the current one's art and
// state, and the host's folders.
#include "AIDocument.h"
#include "AIDocumentList.h"
#include "AIMatchingArt.h"
#include "HostSuites.h"
#include "hdicore/Illustrator.h"

namespace hdi {
namespace core {

uint32_t Illustrator::documentCount() const {
  const auto* documents = internal::pluginSuite<AIDocumentListSuite>(kAIDocumentListSuite, kAIDocumentListSuiteVersion);
  int32_t count = 0;
  if (!documents || !documents->Count || documents->Count(&count) != kSPNoError || count < 0) return 0;
  return static_cast<uint32_t>(count);
}

CurrentDocument* Illustrator::currentDocument() { return &currentDocument_; }

std::string Illustrator::folderPath(FolderCode code) const {
  if (code != UserWritableFolder) return "";
  const auto* system = internal::pluginSuite<TCSystemSuite>(kTCSystemSuite, kTCSystemSuiteVersion);
  const char* path = nullptr;
  if (!system || !system->FolderPath || system->FolderPath(kTCFolderUserWritable, &path) != kSPNoError || !path) {
    return "";
  }
  return path;
}

ArtVector CurrentDocument::artOfTypes(int32_t artTypes) const {
  ArtVector art;
  if (!(artTypes & ArtTypeTextFrame)) return art;
  const auto* matching = internal::pluginSuite<AIMatchingArtSuite>(kAIMatchingArtSuite, kAIMatchingArtSuiteVersion);
  const AIArtHandle* matches = nullptr;
  int32_t count = 0;
  if (!matching || !matching->GetMatchingArt ||
      matching->GetMatchingArt(kAITextFrameArt, &matches, &count) != kSPNoError || !matches) {
    return art;
  }
  // The host's list lasts only until its next call: the handles are copied now.
  for (int32_t i = 0; i < count; ++i) art.push_back(std::make_shared<Art>(matches[i]));
  return art;
}

void CurrentDocument::setDocumentFlag(bool flag) {
  const auto* document = internal::pluginSuite<AIDocumentSuite>(kAIDocumentSuite, kAIDocumentSuiteVersion);
  if (document && document->SetDocumentModified) document->SetDocumentModified(flag ? 1 : 0);
}

}  // namespace core
}  // namespace hdi
