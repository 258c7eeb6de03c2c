// The archive record as its readers judge it (by entry count), as the update writes it, and the archive
// operations when the suites they need are gone.
#include <string>
#include <vector>

#include "AIMessages.h"
#include "ArchiveFixture.h"
#include "ArchiveRecord.h"
#include "ArchiveExtraction.h"
#include "aihost/Notifiers.h"

namespace typecove_test {
namespace {

using aihost::EntryValue;

// The font list in completeRecord's fourth entry; the indicator takes it as its tooltip once a
// record holds four or more entries.
const char kFontList[] = "Contains fonts:\nEmbedded Face";
// Differs from both expected tooltips, so a tooltip left over from before loading is caught.
const char kEarlierTooltip[] = "Contains fonts:\nEarlier";
// The indicator's own tooltip: a record without a font list shows no earlier document's.
const char kIndicatorTooltip[] = "When this icon is visible, fonts have been archived inside of the document";

// Five entries in the order the readers index them: require flag, password, zip bytes, font list
// and writing computer. With the default computer, the record counts as written on this host.
std::vector<EntryValue> completeRecord(const std::string& computer = kMachineId) {
  return {EntryValue::makeBoolean(true), EntryValue::makeString("pw"), EntryValue::makeBinary("zip bytes"),
          EntryValue::makeUnicodeString(kFontList), EntryValue::makeString(computer)};
}

class ArchiveRecord : public ArchiveTest {
 protected:
  // documentHasArchive runs outside any host message, so held references are checked right after
  // it.
  bool hasArchive() {
    const bool result = tcove::documentHasArchive();
    documents().checkHeldReferences();
    return result;
  }

  // Settings that loading must clear before it reads anything.
  void dirtySettings() {
    // Each value is the opposite of what loading leaves for an empty record, so a reader that
    // skips clearing is caught.
    gGlobals.requirePassword = true;
    gGlobals.password = "stale";
    gPlugin->archiveFromThisComputer = true;
    gPlugin->archivedIndicator.setTooltip(kEarlierTooltip);
  }
};

// What the readers make of a record of n entries.
struct CountCase {
  // How many entries of completeRecord are kept; the other fields are what hasArchive, the Extract
  // item and loadArchiveSettings should yield.
  size_t entries;
  bool archive;
  bool requirePassword;
  const char* password;
  const char* tooltip;
  bool fromThisComputer;
};

// Labels each parameter in gtest output by its entry count.
void PrintTo(const CountCase& test, std::ostream* out) { *out << test.entries << " entries"; }

class RecordOfEntries : public ArchiveRecord, public ::testing::WithParamInterface<CountCase> {};

TEST_P(RecordOfEntries, IsJudgedByItsCount) {
  const CountCase& expected = GetParam();
  startHost();
  newDocument({});
  std::vector<EntryValue> entries = completeRecord();
  // Truncation keeps a prefix of completeRecord; for example, 2 entries leave only the flag and
  // "pw".
  entries.resize(expected.entries);
  documents().setDictionaryEntry(kRecordKey, recordOf(entries));
  dirtySettings();

  EXPECT_EQ(hasArchive(), expected.archive);
  // The Extract item's enabled state is refreshed by a menu update before it is read.
  host().menus().update();
  aihost::MenuItemView extract;
  ASSERT_TRUE(host().menus().findItem(kExtractItem, extract));
  EXPECT_EQ(extract.enabled, expected.archive);
  const Settings settings = loadedSettings();
  EXPECT_EQ(settings.requirePassword, expected.requirePassword);
  EXPECT_EQ(settings.password, expected.password);
  EXPECT_EQ(settings.fromThisComputer, expected.fromThisComputer);
  EXPECT_EQ(gPlugin->archivedIndicator.tooltip(), expected.tooltip);
}

// Traced from the table: 2 entries already load the password, 3 (the zip) make an archive and
// enable Extract, 4 bring the font-list tooltip, and only 5 can mark the record as this
// computer's.
INSTANTIATE_TEST_SUITE_P(Counts, RecordOfEntries,
                         ::testing::Values(CountCase{0, false, false, "", kIndicatorTooltip, false},
                                           CountCase{1, false, false, "", kIndicatorTooltip, false},
                                           CountCase{2, false, true, "pw", kIndicatorTooltip, false},
                                           CountCase{3, true, true, "pw", kIndicatorTooltip, false},
                                           CountCase{4, true, true, "pw", kFontList, false},
                                           CountCase{5, true, true, "pw", kFontList, true}),
                         [](const ::testing::TestParamInfo<CountCase>& info) {
                           // Gives parameter names such as "3Entries".
                           return std::to_string(info.param.entries) + "Entries";
                         });

// Integers where the flag and password belong, an empty font list and a foreign computer each fail
// to convert. Every setting therefore stays cleared, and the tooltip falls back to the indicator's
// own.
TEST_F(ArchiveRecord, EntriesThatDoNotConvertLeaveTheirSettingsCleared) {
  startHost();
  newDocument({});
  documents().setDictionaryEntry(
      kRecordKey, recordOf({EntryValue::makeInteger(1), EntryValue::makeInteger(2), EntryValue::makeBinary("zip"),
                            EntryValue::makeUnicodeString(""), EntryValue::makeString("another computer")}));
  dirtySettings();

  const Settings settings = loadedSettings();
  EXPECT_FALSE(settings.requirePassword);
  EXPECT_EQ(settings.password, "");
  EXPECT_FALSE(settings.fromThisComputer);
  EXPECT_EQ(gPlugin->archivedIndicator.tooltip(), kIndicatorTooltip);
}

// With no document open there is no archive, yet loading still clears every setting.
TEST_F(ArchiveRecord, NoDocumentMeansNoArchiveAndClearedSettings) {
  startHost();
  dirtySettings();
  EXPECT_FALSE(hasArchive());
  const Settings settings = loadedSettings();
  EXPECT_FALSE(settings.requirePassword);
  EXPECT_EQ(settings.password, "");
  EXPECT_FALSE(settings.fromThisComputer);
  EXPECT_EQ(gPlugin->archivedIndicator.tooltip(), kIndicatorTooltip);
}

TEST_F(ArchiveRecord, ValueOfAnotherTypeIsNoRecordAndTheUpdateReplacesIt) {
  startHost();
  newDocument({{{"DejaVu Sans", "a"}}});
  // A string under the key is no array, so it counts as no record.
  documents().setDictionaryEntry(kRecordKey, EntryValue::makeString("not a record"));
  dirtySettings();

  EXPECT_FALSE(hasArchive());
  EXPECT_FALSE(loadedSettings().requirePassword);
  // The document has a DejaVu Sans frame, so the update writes a full five-entry record over the
  // string.
  updateArchive();
  EXPECT_EQ(recordEntries().size(), 5u);
  EXPECT_TRUE(hasArchive());
}

TEST_F(ArchiveRecord, ExtractOnlyModeReadsNoPasswordAndWritesNothing) {
  startHost();
  const std::string path = savedDocument("Poster.ai", {{{"DejaVu Sans", "a"}}});
  // Saved before free mode is set, so modified() below reflects only what updateArchive does.
  documents().setDictionaryEntry(kRecordKey, recordOf(completeRecord("another computer")));
  documents().saveDocument();
  gGlobals.freeMode = true;

  const Settings settings = loadedSettings();
  // Extract-only mode still reads the require flag; only the password stays empty.
  EXPECT_TRUE(settings.requirePassword);
  EXPECT_EQ(settings.password, "");
  updateArchive();
  EXPECT_EQ(recordEntries(), completeRecord("another computer"));
  EXPECT_FALSE(documents().modified());
  EXPECT_FALSE(gPlugin->archiveFromThisComputer);
}

TEST_F(ArchiveRecord, StoredPasswordFollowsTheSwitchAndTheByteLimit) {
  // The stored password is capped at 63 bytes.
  const std::string limit(63, 'p');
  const std::string accented = std::string(62, 'a') + "\xC3\xA9";  // 64 bytes, the last character two
  struct Case {
    bool require;
    std::string field;
    std::string stored;
  };
  // With require off, the password is dropped. A 64-byte field loses its last byte, and where that
  // byte would split the two-byte é, the whole character goes, leaving 62 bytes.
  const std::vector<Case> cases = {
      {false, "secret", ""},
      {true, "secret", "secret"},
      {true, "", ""},
      {true, limit, limit},
      {true, limit + "q", limit},
      {true, accented, std::string(62, 'a')},
  };
  startHost();
  // A document with no text frames, for which each update writes only the flag and password
  // entries.
  newDocument({});
  for (const Case& test : cases) {
    SCOPED_TRACE(test.field);
    gGlobals.requirePassword = test.require;
    gPlugin->passwordField.setText(test.field);
    updateArchive();
    EXPECT_EQ(recordEntries(), (std::vector<EntryValue>{EntryValue::makeBoolean(test.require),
                                                        EntryValue::makeString(test.stored)}));
  }
}

TEST_F(ArchiveRecord, EmptyComputerIdentifierMatchesAnEmptyOne) {
  startHost();
  // The identifier is emptied before the update, so the record stores "" as its computer.
  host().runtime().setMachineId("");
  newDocument({{{"DejaVu Sans", "a"}}});
  updateArchive();
  EXPECT_EQ(recordEntries().back(), EntryValue::makeString(""));
  // "" equals "", so the record counts as this computer's; restoring kMachineId makes the same
  // record foreign.
  EXPECT_TRUE(loadedSettings().fromThisComputer);
  host().runtime().setMachineId(kMachineId);
  EXPECT_FALSE(loadedSettings().fromThisComputer);
}

// Every archive operation on a document that holds an archive, none of which may reach the host.
void runEveryArchiveOperation() {
  // Both callers leave a full record in place, yet no archive is reported because the archive code
  // cannot reach the host.
  EXPECT_FALSE(tcove::documentHasArchive());
  gPlugin->loadArchiveSettings();
  gPlugin->updateArchive();
  tcove::extractArchive("");
  gPlugin->onExtractMenu();
  gPlugin->onDeleteArchive();
}

TEST_F(ArchiveRecord, RefusedSuiteLeavesEveryOperationIdle) {
  // The font suite is refused before the plug-in starts, so the archive code has none to call.
  startHost([](aihost::Host& host) { host.suites().refuse("AI Font Suite"); });
  newDocument({{{"DejaVu Sans", "a"}}});
  documents().setDictionaryEntry(kRecordKey, recordOf(completeRecord()));
  gGlobals.automaticMode = true;
  dirtySettings();

  runEveryArchiveOperation();
  // The untouched record, automatic mode and stale password, together with no alerts, show that no
  // operation ran; the Extract item stays disabled as well.
  EXPECT_EQ(recordEntries(), completeRecord());
  EXPECT_TRUE(gGlobals.automaticMode);
  EXPECT_EQ(gGlobals.password, "stale");
  EXPECT_TRUE(alertTexts().empty());
  EXPECT_FALSE(chooseExtract());
}

TEST_F(ArchiveRecord, OperationsAfterPreShutdownReachNoSuite) {
  startHost();
  newDocument({{{"DejaVu Sans", "a"}}});
  documents().setDictionaryEntry(kRecordKey, recordOf(completeRecord()));
  // The shutdown notification comes before every operation; the host itself quits only in
  // TearDown.
  host().notifiers().notify(kAIApplicationShutdownNotifier);

  runEveryArchiveOperation();
  EXPECT_EQ(recordEntries(), completeRecord());
  EXPECT_TRUE(alertTexts().empty());
}

}  // namespace
}  // namespace typecove_test
