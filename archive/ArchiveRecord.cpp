#include "ArchiveRecord.h"

#include <string>
#include <vector>

#include "FontArchivePanel.h"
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

// The settings a rewrite writes as [0] and [1], taken once so that a put-back writes the same.
struct WrittenSettings {
  bool requirePassword;
  std::string password;

  AIErr appendFlag(AIArrayRef array) const {
    return gArraySuite->AppendEntry(array, gEntrySuite->FromBoolean(requirePassword ? 1 : 0));
  }
  AIErr appendPassword(AIArrayRef array) const {
    return gArraySuite->AppendEntry(array, gEntrySuite->FromString(password.c_str()));
  }
};

// The zip and the font list of an archive as they stood before a rewrite, held by reference so that a
// rewrite that does not complete can put them back behind the settings it wrote. Whatever is not put
// back is released.
class KeptArchive {
 public:
  KeptArchive() { entries_.reserve(kFontListEntry - kZipEntry + 1); }
  ~KeptArchive() {
    for (size_t index = next_; index < entries_.size(); ++index) gEntrySuite->Release(entries_[index]);
  }
  KeptArchive(const KeptArchive&) = delete;
  KeptArchive& operator=(const KeptArchive&) = delete;

  // Takes [2] and [3] as far as the host hands them out: an entry it withholds ends the taking, so that
  // no later entry could move into its place.
  void take(AIArrayRef array, int32_t count) {
    for (int32_t index = kZipEntry; index <= kFontListEntry && index < count; ++index) {
      AIEntryRef entry = gArraySuite->Get(array, index);
      if (!entry) break;
      entries_.push_back(entry);
    }
  }

  // Appends the kept entries in their order; a refused append ends it there. Each append takes over the
  // reference it is given, also when it fails.
  void appendTo(AIArrayRef array) {
    while (next_ < entries_.size()) {
      if (gArraySuite->AppendEntry(array, entries_[next_++]) != kSPNoError) return;
    }
  }

 private:
  std::vector<AIEntryRef> entries_;
  size_t next_ = 0;
};

// The record's font list, when it has a non-empty one.
bool readFontList(AIArrayRef record, std::string& fontList) {
  return gArraySuite->Size(record) > kFontListEntry && readUnicodeText(record, kFontListEntry, fontList) &&
         !fontList.empty();
}

// The record's font list, when it has a non-empty one, becomes the indicator's tooltip.
void showFontList(hdi::core::Label& indicator, AIArrayRef record) {
  std::string fontList;
  if (readFontList(record, fontList)) indicator.setTooltip(fontList);
}

// Whether the computer identifier at [4] is this computer's.
bool writtenOnThisComputer(AIArrayRef record) {
  std::string computer;
  return readText(record, kComputerEntry, computer) &&
         computer == hdi::core::Illustrator::instance()->machineIdentifier();
}

}  // namespace

bool documentHasArchive() {
  if (!hostSuitesAvailable()) return false;
  RecordLookup record;
  return record.count() >= kArchiveEntryCount;
}

bool documentHasArchiveFromAnotherComputer() {
  if (!hostSuitesAvailable()) return false;
  RecordLookup record;
  return record.count() > kComputerEntry && !writtenOnThisComputer(record.array.get());
}

void Plugin::loadArchiveSettings() {
  if (!hostSuitesAvailable()) return;
  gGlobals.password.clear();
  gGlobals.requirePassword = false;
  archiveFromThisComputer = false;
  passwordCommittedHere = false;
  // Text typed for the document before is not this one's: the refresh shows this one's settings.
  passwordBeingTyped = false;

  RecordLookup record;
  const int32_t count = record.count();
  if (count > kComputerEntry) archiveFromThisComputer = writtenOnThisComputer(record.array.get());
  // The password of an archive that another computer wrote is given to whoever is meant to extract it:
  // the panel never shows it, and neither a rebuild here nor the preferences keep it.
  const bool anotherComputers = count > kComputerEntry && !archiveFromThisComputer;
  if (count > kPasswordEntry) {
    bool required = false;
    if (readBoolean(record.array.get(), kRequirePasswordEntry, required)) gGlobals.requirePassword = required;
    std::string password;
    if (!gGlobals.freeMode && !anotherComputers && readText(record.array.get(), kPasswordEntry, password)) {
      gGlobals.password = password;
    }
  }
  // The tooltip is this document's: its font list, else the indicator's own text.
  std::string fontList;
  archivedIndicator.setTooltip(readFontList(record.array.get(), fontList) ? fontList : kIndicatorTooltip);
}

void Plugin::updateArchive() {
  if (!hostSuitesAvailable() || gGlobals.freeMode) return;
  {
    const WrittenSettings settings{gGlobals.requirePassword,
                                   gGlobals.requirePassword ? passwordForRecord(passwordField.text()) : std::string()};
    RecordLookup record;
    // An archive the rewrite replaces stays whole until the new one is: a failed build puts it back.
    KeptArchive kept;
    bool hadArchive = false;
    if (record.found()) {
      const int32_t count = record.count();
      hadArchive = count >= kArchiveEntryCount;
      if (hadArchive) kept.take(record.array.get(), count);
      removeAllEntries(record.array.get());
    } else if (record.dictionary.get()) {
      // No key, or a value of another type under it: a new array takes its place.
      gArraySuite->CreateArray(record.array.out());
      if (gDictionarySuite->SetArrayEntry(record.dictionary.get(), record.key, record.array.get()) != kSPNoError) {
        record.array.reset();
      }
    }

    if (AIArrayRef array = record.array.get()) {
      const auto appendThisComputer = [&]() {
        const std::string computer = hdi::core::Illustrator::instance()->machineIdentifier();
        gArraySuite->AppendEntry(array, gEntrySuite->FromString(computer.c_str()));
        archiveFromThisComputer = true;
      };
      const std::string tooltip = archivedIndicator.tooltip();
      // The settings just written stand, as the panel shows them; the old zip and font list go back
      // behind them and the record is this computer's, as after a completed rewrite.
      const auto putBack = [&]() {
        if (!hadArchive) return;
        removeAllEntries(array);
        if (settings.appendFlag(array) == kSPNoError && settings.appendPassword(array) == kSPNoError) {
          kept.appendTo(array);
        }
        archivedIndicator.setTooltip(tooltip);
        showFontList(archivedIndicator, array);
        if (gArraySuite->Size(array) == kBuiltEntryCount) appendThisComputer();
      };
      bool completed = false;
      try {
        settings.appendFlag(array);
        if (settings.appendPassword(array) == kSPNoError && buildArchive(array, completed) == kSPNoError &&
            gArraySuite->Size(array) == kBuiltEntryCount) {
          appendThisComputer();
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
