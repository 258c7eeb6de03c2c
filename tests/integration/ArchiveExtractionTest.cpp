// Extracting the stored zip beside the document, through the Type-menu command and its password
// prompt, and deleting the record from the panel.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ArchiveExtraction.h"
#include "ArchiveFixture.h"
#include "ChildProcess.h"

namespace typecove_test {
namespace {

namespace fs = std::filesystem;
using aihost::EntryValue;

// A one-entry zip built in the test; each record made by record() stores exactly these bytes, so
// extracted() can compare the output against them.
const std::string kZipBytes = zipOf({{"DejaVuSans.ttf", "stored font bytes"}});
const char kWriteFailedAlert[] =
    "Typecove was unable to write the file to extract the fonts.\n\nFonts were not extracted.";
const char kWrongPasswordAlert[] = "The password is incorrect.";
const char kDeleteQuestion[] = "Remove all copies of the font files used in this document?";

// A record of three entries whose zip holds bytes.
EntryValue recordWithZip(const std::string& bytes) {
  // Only three entries (flag off, empty password, the zip), enough for extraction, unlike the five
  // that record() builds; the StoredBytes cases use it to store arbitrary bytes.
  return recordOf({EntryValue::makeBoolean(false), EntryValue::makeString(""), EntryValue::makeBinary(bytes)});
}

// Entry order matters: index 0 is whether a password is required, 1 the stored password, 2 the
// zip, as PasswordLongerThanTheRecordKeepsStillOpensIt checks at index 1.
std::vector<EntryValue> record(bool requirePassword, const std::string& password) {
  return {EntryValue::makeBoolean(requirePassword), EntryValue::makeString(password), EntryValue::makeBinary(kZipBytes),
          EntryValue::makeUnicodeString("Contains fonts:\nDejaVu Sans"), EntryValue::makeString(kMachineId)};
}

// Fixture shared by the extraction and deletion tests; each test builds its document through
// documentWithRecord before acting on it.
class ArchiveExtraction : public ArchiveTest {
 protected:
  // A saved document "Poster.ai" holding the given record.
  void documentWithRecord(const std::optional<EntryValue>& value) {
    startHost();
    savedDocument("Poster.ai", {{{"DejaVu Sans", "a"}}});
    // With nullopt no key is set at all, which the NoKey and "no key" cases rely on to differ from
    // an empty array.
    if (value) documents().setDictionaryEntry(kRecordKey, *value);
    documents().saveDocument();
  }

  // The output sits in the documents' folder, named from the document: "Poster.ai" gives
  // "Poster_fonts.zip".
  std::string output() { return docs_.file("Poster_fonts.zip"); }
  std::string savedAlert() { return std::string(kSavedAlertHead) + "Poster_fonts.zip"; }
  // Compares against kZipBytes, so it only fits documents built from record(); StoredBytes
  // compares test.bytes itself.
  bool extracted() { return fs::exists(output()) && readBytes(output()) == kZipBytes; }

  // The names in the documents' folder, sorted: a temporary file left behind shows here.
  std::vector<std::string> folderNames() { return namesIn(docs_.path()); }
};

TEST_F(ArchiveExtraction, RecordWithoutPasswordIsExtractedWithoutAskingAndReplacesAnOlderFile) {
  documentWithRecord(recordOf(record(false, "")));
  writeBytes(output(), "an older extraction");
  gGlobals.password = "whatever the panel holds";

  ASSERT_TRUE(chooseExtract());  // no prompt is queued: one shown would be a host problem
  EXPECT_TRUE(extracted());
  EXPECT_EQ(alertTexts(), std::vector<std::string>{savedAlert()});
}

TEST_F(ArchiveExtraction, RightAnswerExtractsAndIsKept) {
  documentWithRecord(recordOf(record(true, "secret")));
  gGlobals.password = "the panel's";
  answerPrompt("secret");

  ASSERT_TRUE(chooseExtract());
  EXPECT_TRUE(extracted());
  EXPECT_EQ(alertTexts(), std::vector<std::string>{savedAlert()});
  EXPECT_EQ(gGlobals.password, "the panel's");  // the answer serves this extraction alone
  EXPECT_EQ(gPlugin->lastPromptPassword, "secret");
}

// The prompt offers the last answer; only its default button (or Enter) gives it. Cancel, Escape and the
// close box extract nothing.
TEST_F(ArchiveExtraction, OfferedAnswerIsGivenOnlyByTheDefaultButton) {
  // One way of ending the prompt: the action taken on it and whether the zip should then appear.
  struct Case {
    const char* how;
    std::function<void(aihost::Windows&, std::string&)> end;
    bool extracts;
  };
  const Case cases[] = {
      {"OK", [](aihost::Windows& w, std::string& e) { w.click(kPromptTitle, "OK", e); }, true},
      {"Enter", [](aihost::Windows& w, std::string& e) { w.pressKey(kPromptTitle, "#1", aihost::Key::Enter, e); },
       true},
      {"Cancel", [](aihost::Windows& w, std::string& e) { w.click(kPromptTitle, "Cancel", e); }, false},
      {"Escape", [](aihost::Windows& w, std::string& e) { w.pressKey(kPromptTitle, "#1", aihost::Key::Escape, e); },
       false},
      {"close box", [](aihost::Windows& w, std::string& e) { w.close(kPromptTitle, e); }, false},
  };
  // Each pass builds a fresh document and first extracts through the prompt, so "secret" becomes
  // the last answer the next prompt offers.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    documentWithRecord(recordOf(record(true, "secret")));
    answerPrompt("secret");
    ASSERT_TRUE(chooseExtract());
    ASSERT_TRUE(extracted());
    // Removing the output and clearing alerts lets the second extraction be judged alone.
    fs::remove(output());
    host().alerts().clear();
    // Globals are set to values unlike the record's so that the checks after the prompt show the
    // prompt leaves them as the panel held them.
    gGlobals.requirePassword = false;
    gGlobals.password = "the panel's";

    std::string offered;
    std::string error;
    // The queued callback reads the offered field text before ending the dialog; any failure to
    // find or act on a widget lands in error, checked empty below.
    host().windows().queueForDialog(kPromptTitle, [&] {
      aihost::WidgetView field;
      if (host().windows().findWidget(kPromptTitle, "#1", field, error)) offered = field.text;
      c.end(host().windows(), error);
    });
    ASSERT_TRUE(chooseExtract());
    EXPECT_EQ(error, "");
    EXPECT_EQ(offered, "secret");
    EXPECT_EQ(extracted(), c.extracts);
    EXPECT_EQ(alertTexts(), c.extracts ? std::vector<std::string>{savedAlert()} : std::vector<std::string>{});
    EXPECT_EQ(gPlugin->lastPromptPassword, "secret");
    EXPECT_FALSE(gGlobals.requirePassword);
    EXPECT_EQ(gGlobals.password, "the panel's");
  }
}

TEST_F(ArchiveExtraction, WrongAnswerIsRefusedAndOfferedAgainNextTime) {
  documentWithRecord(recordOf(record(true, "secret")));
  // Starts as "unset" so the check below proves the first prompt really wrote an empty offer into
  // it.
  std::string firstPreset = "unset";
  std::string secondPreset;
  // The third argument receives the text the prompt offered before the answer was typed.
  answerPrompt("nope", "OK", &firstPreset);

  ASSERT_TRUE(chooseExtract());
  EXPECT_EQ(alertTexts(), std::vector<std::string>{kWrongPasswordAlert});
  EXPECT_FALSE(fs::exists(output()));

  answerPrompt("secret", "OK", &secondPreset);
  ASSERT_TRUE(chooseExtract());
  EXPECT_EQ(firstPreset, "");
  // A refused answer is still the one offered next time: the second prompt shows "nope".
  EXPECT_EQ(secondPreset, "nope");
  EXPECT_TRUE(extracted());
}

TEST_F(ArchiveExtraction, StoredEmptyPasswordAcceptsAnyAnswer) {
  // Flag on but stored password empty: any non-empty answer opens the record.
  documentWithRecord(recordOf(record(true, "")));
  answerPrompt("anything");
  ASSERT_TRUE(chooseExtract());
  EXPECT_TRUE(extracted());
}

TEST_F(ArchiveExtraction, CancelOrAnEmptyAnswerDoesNothing) {
  documentWithRecord(recordOf(record(true, "secret")));
  gGlobals.requirePassword = false;
  gGlobals.password = "the panel's";
  gPlugin->lastPromptPassword = "earlier";
  // Both attempts leave no alert and no file, and lastPromptPassword keeps "earlier", so neither a
  // cancelled nor an empty answer is remembered.
  answerPrompt("typed then cancelled", "Cancel");
  ASSERT_TRUE(chooseExtract());
  answerPrompt("", "OK");
  ASSERT_TRUE(chooseExtract());

  EXPECT_TRUE(alertTexts().empty());
  EXPECT_FALSE(fs::exists(output()));
  EXPECT_EQ(gPlugin->lastPromptPassword, "earlier");
  EXPECT_FALSE(gGlobals.requirePassword);  // as the panel held them
  EXPECT_EQ(gGlobals.password, "the panel's");
}

TEST_F(ArchiveExtraction, PasswordLongerThanTheRecordKeepsStillOpensIt) {
  startHost();
  savedDocument("Poster.ai", {{{"DejaVu Sans", "a"}}});
  // The bytes past the 61st differ only after the part the record keeps, so they can only matter
  // if comparison uses the full typed text.
  const std::string typed = std::string(61, 'p') + "\xE2\x82\xAC tail";  // the record keeps its first 61 bytes
  gGlobals.requirePassword = true;
  gPlugin->passwordField.setText(typed);
  updateArchive();
  ASSERT_EQ(recordEntries().size(), 5u);
  EXPECT_EQ(recordEntries()[1], EntryValue::makeString(std::string(61, 'p')));

  // As the panel's Extract hands it over, then as the prompt takes it.
  tcove::extractArchive(typed);
  EXPECT_EQ(alertTexts(), std::vector<std::string>{savedAlert()});
  // Same tail but a different 61-byte head, so the stored prefix does not match: the
  // wrong-password alert comes between the two saved alerts.
  tcove::extractArchive(std::string(61, 'q') + "\xE2\x82\xAC tail");
  answerPrompt(typed);
  ASSERT_TRUE(chooseExtract());
  EXPECT_EQ(alertTexts(), (std::vector<std::string>{savedAlert(), kWrongPasswordAlert, savedAlert()}));
}

// Records that extract nothing: the alert, and an older file beside the document left alone.
struct RefusedCase {
  const char* name;
  std::optional<EntryValue> value;
  const char* password;
  const char* alert;
};

// Lets googletest print a failing parameter by its name instead of its bytes.
void PrintTo(const RefusedCase& test, std::ostream* out) { *out << test.name; }

class RefusedRecord : public ArchiveExtraction, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedRecord, ShowsWhyAndTouchesNoFile) {
  documentWithRecord(GetParam().value);
  // An older file placed first shows a refusal leaves it byte for byte.
  writeBytes(output(), "an older extraction");
  tcove::extractArchive(GetParam().password);
  documents().checkHeldReferences();
  EXPECT_EQ(alertTexts(), std::vector<std::string>{GetParam().alert});
  EXPECT_EQ(readBytes(output()), "an older extraction");
}

// The cases show the order of checks: a missing key, an empty array or a non-array gives not
// found; with a second entry the password is checked before the zip, so TwoEntriesWrongPassword
// reports the password while TwoEntriesRightPassword reports no data.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRecord,
    ::testing::Values(
        RefusedCase{"NoKey", std::nullopt, "", kNotFoundAlert},
        RefusedCase{"EmptyArray", recordOf({}), "", kNotFoundAlert},
        RefusedCase{"NotAnArray", EntryValue::makeBinary(kZipBytes), "", kNotFoundAlert},
        RefusedCase{"OneEntry", recordOf({EntryValue::makeBoolean(false)}), "", kNoDataAlert},
        RefusedCase{"TwoEntriesRightPassword", recordOf({EntryValue::makeBoolean(true), EntryValue::makeString("pw")}),
                    "pw", kNoDataAlert},
        RefusedCase{"TwoEntriesWrongPassword", recordOf({EntryValue::makeBoolean(true), EntryValue::makeString("pw")}),
                    "other", kWrongPasswordAlert},
        RefusedCase{"TextInsteadOfZip",
                    recordOf({EntryValue::makeBoolean(false), EntryValue::makeString(""),
                              EntryValue::makeString("not binary")}),
                    "", kNoDataAlert}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// ---- which stored bytes are written out: all that a zip reader may open ----

// kZipBytes with one byte of its stored font data changed, so that the CRC no longer matches.
std::string zipWithWrongCrc() {
  // The font text is found verbatim in kZipBytes because it is stored uncompressed; turning its
  // first 's' into 'S' alters the data but not the CRC recorded for it.
  std::string bytes = kZipBytes;
  const size_t at = bytes.find("stored font bytes");
  bytes[at] = 'S';
  return bytes;
}

// kZipBytes whose end record carries a comment of commentSize bytes.
std::string zipWithComment(size_t commentSize) {
  std::string bytes = kZipBytes;
  // In a zip's end record the last two bytes are the comment length, low byte first; kZipBytes has
  // no comment, so they sit at the very end. For 0xFFFF both become 0xFF, then 65535 'c' bytes
  // follow.
  bytes[bytes.size() - 2] = static_cast<char>(commentSize & 0xFF);
  bytes[bytes.size() - 1] = static_cast<char>(commentSize >> 8);
  return bytes + std::string(commentSize, 'c');
}

std::string randomBytes(size_t count) {
  // A fixed seed makes the 4096 bytes the same on every run.
  std::mt19937 random(20261213);
  std::string bytes;
  for (size_t i = 0; i < count; ++i) bytes += static_cast<char>(random() & 0xFF);
  return bytes;
}

// One stored payload and whether extraction should write it unchanged or refuse it with the
// no-data alert.
struct StoredBytesCase {
  const char* name;
  std::string bytes;
  bool written;
};

void PrintTo(const StoredBytesCase& test, std::ostream* out) { *out << test.name; }

class StoredBytes : public ArchiveExtraction, public ::testing::WithParamInterface<StoredBytesCase> {};

TEST_P(StoredBytes, AreWrittenWholeUnlessNoZipReaderCouldOpenThem) {
  const StoredBytesCase& test = GetParam();
  documentWithRecord(recordWithZip(test.bytes));
  writeBytes(output(), "an older extraction");

  tcove::extractArchive("");
  documents().checkHeldReferences();
  EXPECT_EQ(alertTexts(), std::vector<std::string>{test.written ? savedAlert() : kNoDataAlert});
  EXPECT_TRUE(readBytes(output()) == (test.written ? test.bytes : "an older extraction"));
  // Exactly two names either way: no temporary file is left beside the document.
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"Poster.ai", "Poster_fonts.zip"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredBytes,
    ::testing::Values(
        // unzip -t: "No errors detected"
        StoredBytesCase{"TrailingBytes", kZipBytes + std::string(16, '\x5a'), true},
        // unzip extracts it, warning of the bytes before the zip
        StoredBytesCase{"PrependedStub", "#!/bin/sh\necho a self-extracting stub\nexit 0\n" + kZipBytes, true},
        StoredBytesCase{"WrongCrc", zipWithWrongCrc(), true},
        StoredBytesCase{"EmptyZip", kEmptyZip, true},
        StoredBytesCase{"LongestComment", zipWithComment(0xFFFF), true},
        // its end record one byte farther from the end than the longest comment puts it
        StoredBytesCase{"TrailingBytesOneBeyondTheLongestComment", kZipBytes + std::string(0x10000, '\x5a'), false},
        StoredBytesCase{"NoZipBytes", "", false},
        StoredBytesCase{"RandomBytes", randomBytes(4096), false},
        StoredBytesCase{"NotAZip", "these bytes are no zip at all", false},
        StoredBytesCase{"ZipCutInHalf", kZipBytes.substr(0, kZipBytes.size() / 2), false},
        StoredBytesCase{"ZipCutBeforeItsEndRecord", kZipBytes.substr(0, kZipBytes.size() - 22), false},
        StoredBytesCase{"ZipWithoutItsLastByte", kZipBytes.substr(0, kZipBytes.size() - 1), false}),
    [](const ::testing::TestParamInfo<StoredBytesCase>& info) { return std::string(info.param.name); });

TEST_F(ArchiveExtraction, OutputThatCannotBeWrittenIsReported) {
  documentWithRecord(recordOf(record(false, "")));
  // A folder at the output path makes writing there fail; it survives, and no temporary is left.
  fs::create_directories(output() + "/in the way");
  tcove::extractArchive("");
  EXPECT_EQ(alertTexts(), std::vector<std::string>{kWriteFailedAlert});
  EXPECT_TRUE(fs::exists(output() + "/in the way"));
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"Poster.ai", "Poster_fonts.zip"}));
}

TEST_F(ArchiveExtraction, ReplacedFileHasTheModeOfAPlainCreateAndNothingIsLeftBeside) {
  documentWithRecord(recordOf(record(false, "")));
  writeBytes(output(), "an older extraction");
  // The older file gets mode 0600 so the check below can tell whether the new file's mode came
  // from it.
  ASSERT_EQ(::chmod(output().c_str(), 0600), 0);
  struct stat older;
  ASSERT_EQ(::stat(output().c_str(), &older), 0);
  const ino_t olderInode = older.st_ino;
  // With umask 022 a plain create with mode 0666 yields 0666 & ~022 = 0644, the mode expected
  // below; the previous umask is restored right after.
  const mode_t previous = ::umask(022);
  tcove::extractArchive("");
  ::umask(previous);

  EXPECT_TRUE(extracted());
  struct stat info;
  ASSERT_EQ(::stat(output().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  EXPECT_NE(info.st_ino, olderInode);  // a new file renamed over the older one
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"Poster.ai", "Poster_fonts.zip"}));
}

// A link in the output's place is replaced itself; what it names is left alone.
TEST_F(ArchiveExtraction, LinkInTheOutputsPlaceIsReplacedItself) {
  documentWithRecord(recordOf(record(false, "")));
  TempFolder elsewhere;
  writeBytes(elsewhere.file("target"), "not the extraction's");
  // The output path is a link to a file in another folder.
  ASSERT_EQ(::symlink(elsewhere.file("target").c_str(), output().c_str()), 0);
  tcove::extractArchive("");
  EXPECT_EQ(alertTexts(), std::vector<std::string>{savedAlert()});
  EXPECT_FALSE(fs::is_symlink(output()));
  EXPECT_TRUE(extracted());
  EXPECT_EQ(readBytes(elsewhere.file("target")), "not the extraction's");
}

// Extractions killed with their temporary whole and named, not yet renamed, made unnamed and made
// named: each later one clears what the killed ones left.
TEST_F(ArchiveExtraction, ExtractionsKilledWhileWritingLeaveNothingOnceOneCompletes) {
  documentWithRecord(recordOf(record(false, "")));
  writeBytes(output(), "an older extraction");
  for (const bool named : {false, true}) {
    StoppedSave killed;
    // Each killed run is stopped at a different point, chosen by named; the killed extraction
    // never reaches its alerts.
    ASSERT_TRUE(killed.start([] { tcove::extractArchive(""); }, named));
  }
  const std::vector<std::string> left = folderNames();
  // Sorted names put the dot-led temporary first, since '.' sorts before 'P'; the two killed runs
  // leave one temporary beside Poster.ai and the older output, and rfind with position 0 checks
  // its prefix.
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left[0].rfind(".Poster_fonts.zip.saving-", 0), 0u) << left[0];
  EXPECT_EQ(readBytes(output()), "an older extraction");

  // A complete extraction then removes that leftover and replaces the older file.
  tcove::extractArchive("");
  EXPECT_EQ(alertTexts(), std::vector<std::string>{savedAlert()});
  EXPECT_TRUE(extracted());
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"Poster.ai", "Poster_fonts.zip"}));
}

// The documents' folder refuses new files to nobody: an output file nobody may write is written in
// place, one it may not is left as it was with the alert.
TEST_F(ArchiveExtraction, FolderRefusingNewFilesIsWrittenInPlaceWhereTheFileMayBeWritten) {
  // Only root can chown the output to nobody and keep the folder closed to it.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder that refuses nobody";
  documentWithRecord(recordOf(record(false, "")));
  // Mode 0755 lets only the folder's owner create files, so nobody cannot make a temporary beside
  // the output.
  ASSERT_EQ(::chmod(docs_.path().c_str(), 0755), 0);
  for (const bool writable : {true, false}) {
    SCOPED_TRACE(writable ? "writable file" : "file not writable");
    writeBytes(output(), "an older extraction");
    // Owner nobody with mode 0644 lets nobody write the file; owner root does not.
    ASSERT_EQ(::chown(output().c_str(), writable ? nobodyUser() : 0, nobodyGroup()), 0);
    ASSERT_EQ(::chmod(output().c_str(), 0644), 0);
    struct stat before;
    ASSERT_EQ(::stat(output().c_str(), &before), 0);
    // The child reports through its exit status: 10 for the saved alert, 11 for the write-failure
    // alert, 12 for anything else.
    const std::optional<int> status = runAsNobody([this] {
      tcove::extractArchive("");
      const std::vector<std::string> alerts = alertTexts();
      if (alerts == std::vector<std::string>{savedAlert()}) return 10;
      return alerts == std::vector<std::string>{kWriteFailedAlert} ? 11 : 12;
    });
    ASSERT_TRUE(status.has_value());
    if (*status == kChildCannotDrop) GTEST_SKIP() << "cannot become nobody here";
    EXPECT_EQ(*status, writable ? 10 : 11);
    struct stat after;
    ASSERT_EQ(::stat(output().c_str(), &after), 0);
    // The same inode shows the file was written in place, not replaced by a rename.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(readBytes(output()), writable ? kZipBytes : "an older extraction");
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"Poster.ai", "Poster_fonts.zip"}));
  }
}

// A write that stops part way, as on a full disk: the file size limit of a child process cuts it.
TEST_F(ArchiveExtraction, WriteThatFailsKeepsTheOlderFileWhole) {
  documentWithRecord(recordOf(record(false, "")));
  writeBytes(output(), "an older extraction");
  // Any limit below the zip's size cuts the write short; the assert guarantees that.
  const rlim_t limit = 16;
  ASSERT_GT(kZipBytes.size(), limit);

  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  // In the child, SIGXFSZ is ignored so passing the limit makes the write fail instead of killing
  // the process; exit 2 means no limit could be set, and _exit keeps the child from running the
  // parent's test teardown.
  if (child == 0) {
    const struct rlimit cut = {limit, limit};
    ::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &cut) != 0) ::_exit(2);
    tcove::extractArchive("");
    ::_exit(alertTexts() == std::vector<std::string>{kWriteFailedAlert} ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no file size limit could be set";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write failure was not reported";
  // The parent checks that the cut write left the older file whole and no temporary behind.
  EXPECT_EQ(readBytes(output()), "an older extraction");
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"Poster.ai", "Poster_fonts.zip"}));
}

// A document that was never saved has no folder: nothing is written, wherever the host runs.
TEST_F(ArchiveExtraction, DocumentNeverSavedIsNotExtracted) {
  startHost();
  newDocument({{{"DejaVu Sans", "a"}}});
  documents().setDictionaryEntry(kRecordKey, recordOf(record(false, "")));
  TempFolder workingFolder;
  const fs::path previous = fs::current_path();
  // Changing the working folder catches a write to a relative path; it is restored before any
  // assertion, so a failed ASSERT cannot leave it changed.
  fs::current_path(workingFolder.path());

  const bool chosen = chooseExtract();
  const std::vector<std::string> left = namesIn(workingFolder.path());
  fs::current_path(previous);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(alertTexts(), std::vector<std::string>{kWriteFailedAlert});
  EXPECT_TRUE(left.empty());
}

// ---- deletion ----

TEST_F(ArchiveExtraction, ConfirmedDeletionEmptiesTheRecordAndTheSaveKeepsItEmpty) {
  documentWithRecord(recordOf(record(false, "")));
  // Automatic mode is on so the test can show confirmed deletion turns it off.
  gGlobals.automaticMode = true;
  // The queued yes answers the deletion question.
  host().alerts().queueAnswer(true);

  gPlugin->onDeleteArchive();
  EXPECT_EQ(recordEntries(), std::vector<EntryValue>());
  EXPECT_TRUE(documents().modified());
  EXPECT_FALSE(gGlobals.automaticMode);
  EXPECT_EQ(alertTexts(), std::vector<std::string>{kDeleteQuestion});
  // With the record emptied, chooseExtract returns false.
  EXPECT_FALSE(chooseExtract());

  // Saving, closing and reopening shows the emptied record is what the file keeps.
  const std::string path = documents().currentPath();
  documents().saveDocument();
  documents().closeDocument();
  documents().openDocument(path);
  EXPECT_EQ(recordEntries(), std::vector<EntryValue>());
}

TEST_F(ArchiveExtraction, AnsweringNoChangesNothing) {
  documentWithRecord(recordOf(record(false, "")));
  // Both modes: a "no" leaves the record, the modified flag and automatic mode as they were.
  for (const bool automatic : {true, false}) {
    SCOPED_TRACE(automatic ? "automatic archiving on" : "automatic archiving off");
    gGlobals.automaticMode = automatic;
    host().alerts().queueAnswer(false);

    gPlugin->onDeleteArchive();
    EXPECT_EQ(recordEntries(), record(false, ""));
    EXPECT_FALSE(documents().modified());
    EXPECT_EQ(gGlobals.automaticMode, automatic);
  }
}

TEST_F(ArchiveExtraction, DeletingWithNothingToDeleteSaysSo) {
  const std::vector<std::optional<EntryValue>> nothingToDelete = {std::nullopt, recordOf({})};
  for (const std::optional<EntryValue>& value : nothingToDelete) {
    SCOPED_TRACE(value ? "empty array" : "no key");
    documentWithRecord(value);
    host().alerts().queueAnswer(true);
    gPlugin->onDeleteArchive();
    // Two alerts: the deletion question answered yes, then the not-found message.
    ASSERT_EQ(host().alerts().shown().size(), 2u);
    EXPECT_EQ(host().alerts().shown()[1].kind, "message");
    EXPECT_EQ(host().alerts().shown()[1].text, kNotFoundAlert);
    EXPECT_FALSE(documents().modified());
  }
}

TEST_F(ArchiveExtraction, ExtractOnlyModeDeletesNothingAndAsksNothing) {
  documentWithRecord(recordOf(record(false, "")));
  // With freeMode set, deletion neither asks nor empties the record, yet automatic mode is still
  // turned off.
  gGlobals.freeMode = true;
  gGlobals.automaticMode = true;

  gPlugin->onDeleteArchive();  // a question would find no answer queued: a host problem
  EXPECT_EQ(recordEntries(), record(false, ""));
  EXPECT_FALSE(gGlobals.automaticMode);
  EXPECT_TRUE(alertTexts().empty());
}

}  // namespace
}  // namespace typecove_test
