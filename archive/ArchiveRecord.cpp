#include "ArchiveRecord.h"

#include <string>
#include <vector>

#include "Globals.h"
#include "HostSuitePointers.h"
#include "PasswordLimit.h"
#include "Plugin.h"
#include "RecordAccess.h"
#include "hdicore/Illustrator.h"

namespace tcove {

namespace {

// A record holds an archive once it holds the zip.
const int32_t kArchiveEntryCount = kZipEntry + 1;
// The zip and the font list stand in the record.
const int32_t kBuiltEntryCount = kFontListEntry + 1;

// The entries of an archive as they stood before a rewrite, held by reference so that a rewrite that
// does not complete can put them back unchanged. Whatever is not put back is released.
class KeptEntries {
 public:
  KeptEntries() = default;
  ~KeptEntries() {
    for (AIEntryRef entry : entries_) gEntrySuite->Release(entry);
  }
  KeptEntries(const KeptEntries&) = delete;
  KeptEntries& operator=(const KeptEntries&) = delete;

  void take(AIArrayRef array, int32_t count) {
    for (int32_t index = 0; index < count; ++index) entries_.push_back(gArraySuite->Get(array, index));
  }
  bool empty() const { return entries_.empty(); }

  // Empties the array and appends the kept entries again; the appends take over the references.
  void putBack(AIArrayRef array) {
    for (int32_t index = gArraySuite->Size(array) - 1; index >= 0; --index) gArraySuite->DeleteEntry(array, index);
    for (AIEntryRef entry : entries_) gArraySuite->AppendEntry(array, entry);
    entries_.clear();
  }

 private:
  std::vector<AIEntryRef> entries_;
};

// The record's font list, when it has a non-empty one, becomes the indicator's tooltip.
void showFontList(hdi::core::Label& indicator, AIArrayRef record) {
  std::string fontList;
  if (gArraySuite->Size(record) > kFontListEntry && readUnicodeText(record, kFontListEntry, fontList) &&
      !fontList.empty()) {
    indicator.setTooltip(fontList);
  }
}

}  // namespace

bool documentHasArchive() {
  if (!hostSuitesAvailable()) return false;
  RecordLookup record;
  return record.count() >= kArchiveEntryCount;
}

void Plugin::loadArchiveSettings() {
  if (!hostSuitesAvailable()) return;
  gGlobals.password.clear();
  gGlobals.requirePassword = false;
  archiveFromThisComputer = false;

  RecordLookup record;
  const int32_t count = record.count();
  if (count > kPasswordEntry) {
    bool required = false;
    if (readBoolean(record.array.get(), kRequirePasswordEntry, required)) gGlobals.requirePassword = required;
    std::string password;
    if (!gGlobals.freeMode && readText(record.array.get(), kPasswordEntry, password)) gGlobals.password = password;
  }
  showFontList(archivedIndicator, record.array.get());
  if (count > kComputerEntry) {
    std::string computer;
    if (readText(record.array.get(), kComputerEntry, computer)) {
      archiveFromThisComputer = computer == hdi::core::Illustrator::instance()->machineIdentifier();
    }
  }
}

void Plugin::updateArchive() {
  if (!hostSuitesAvailable() || gGlobals.freeMode) return;
  {
    RecordLookup record;
    // An archive the rewrite replaces stays whole until the new one is: a failed build puts it back.
    KeptEntries kept;
    if (record.found()) {
      const int32_t count = record.count();
      if (count >= kArchiveEntryCount) kept.take(record.array.get(), count);
      for (int32_t index = count - 1; index >= 0; --index) gArraySuite->DeleteEntry(record.array.get(), index);
    } else if (record.dictionary.get()) {
      // No key, or a value of another type under it: a new array takes its place.
      gArraySuite->CreateArray(record.array.out());
      if (gDictionarySuite->SetArrayEntry(record.dictionary.get(), record.key, record.array.get()) != kSPNoError) {
        record.array.reset();
      }
    }

    if (AIArrayRef array = record.array.get()) {
      const std::string tooltip = archivedIndicator.tooltip();
      const auto putBack = [&]() {
        if (kept.empty()) return;
        kept.putBack(array);
        archivedIndicator.setTooltip(tooltip);
        showFontList(archivedIndicator, array);
      };
      bool completed = false;
      try {
        gArraySuite->AppendEntry(array, gEntrySuite->FromBoolean(gGlobals.requirePassword ? 1 : 0));
        const std::string password = gGlobals.requirePassword ? passwordForRecord(passwordField.text()) : std::string();
        if (gArraySuite->AppendEntry(array, gEntrySuite->FromString(password.c_str())) == kSPNoError &&
            buildArchive(array, completed) == kSPNoError && gArraySuite->Size(array) == kBuiltEntryCount) {
          const std::string computer = hdi::core::Illustrator::instance()->machineIdentifier();
          gArraySuite->AppendEntry(array, gEntrySuite->FromString(computer.c_str()));
          archiveFromThisComputer = true;
        }
      } catch (...) {
        putBack();
        throw;
      }
      if (!completed) putBack();
    }
  }
  hdi::core::Illustrator::instance()->currentDocument()->setDocumentFlag(true);
}

}  // namespace tcove
