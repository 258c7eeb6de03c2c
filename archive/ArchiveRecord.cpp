#include "ArchiveRecord.h"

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
  if (count > kFontListEntry) {
    std::string fontList;
    if (readUnicodeText(record.array.get(), kFontListEntry, fontList) && !fontList.empty()) {
      archivedIndicator.setTooltip(fontList);
    }
  }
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
    if (record.found()) {
      for (int32_t index = record.count() - 1; index >= 0; --index) gArraySuite->DeleteEntry(record.array.get(), index);
    } else if (record.dictionary.get()) {
      // No key, or a value of another type under it: a new array takes its place.
      gArraySuite->CreateArray(record.array.out());
      if (gDictionarySuite->SetArrayEntry(record.dictionary.get(), record.key, record.array.get()) != kSPNoError) {
        record.array.reset();
      }
    }

    if (AIArrayRef array = record.array.get()) {
      gArraySuite->AppendEntry(array, gEntrySuite->FromBoolean(gGlobals.requirePassword ? 1 : 0));
      const std::string password = gGlobals.requirePassword ? passwordForRecord(passwordField.text()) : std::string();
      if (gArraySuite->AppendEntry(array, gEntrySuite->FromString(password.c_str())) == kSPNoError &&
          buildArchive(array) == kSPNoError && gArraySuite->Size(array) == kBuiltEntryCount) {
        const std::string computer = hdi::core::Illustrator::instance()->machineIdentifier();
        gArraySuite->AppendEntry(array, gEntrySuite->FromString(computer.c_str()));
        archiveFromThisComputer = true;
      }
    }
  }
  hdi::core::Illustrator::instance()->currentDocument()->setDocumentFlag(true);
}

}  // namespace tcove
