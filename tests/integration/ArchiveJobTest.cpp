// `aihost archive` on a document whose record asks for a password: the panel's Update runs only when it
// would keep that password, and a refusal names the true reason.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "ArchiveFixture.h"
#include "aihost/MainJobs.h"

namespace typecove_test {
namespace {

using aihost::EntryValue;

// Suffix of every refusal that would drop a stored password. The extract-only refusal names the
// hidden button instead and carries no suffix.
const char kRemoved[] = "; rebuilding it here would remove it";

// One parameterised run: the record put in the saved document, whether extract-only mode is on,
// the expected error ("" meaning the job succeeds) and the password the rebuilt record must hold.
struct JobCase {
  const char* name;
  std::vector<EntryValue> record;
  bool extractOnly;
  std::string error;         // "" when the archive is rebuilt
  const char* password = "";  // what the rebuilt record holds
};

// Lets gtest print a parameter by its case name.
std::ostream& operator<<(std::ostream& out, const JobCase& c) { return out << c.name; }

// A password-protected record of four entries: flag, password "pw", zip bytes and font list, with
// no fifth entry naming a computer.
std::vector<EntryValue> protectedRecord() {
  return {EntryValue::makeBoolean(true), EntryValue::makeString("pw"), EntryValue::makeBinary("zip bytes"),
          EntryValue::makeUnicodeString("Contains fonts:\nDejaVu Sans")};
}

// The same record with computer as its fifth entry, whatever its type, so a case can put an
// integer where an identifier belongs.
std::vector<EntryValue> protectedRecordFrom(const EntryValue& computer) {
  std::vector<EntryValue> record = protectedRecord();
  record.push_back(computer);
  return record;
}

class ArchiveJob : public ArchiveTest, public ::testing::WithParamInterface<JobCase> {};

TEST_P(ArchiveJob, RebuildsOnlyWhatKeepsThePasswordAndSaysWhyNot) {
  const JobCase& c = GetParam();
  startHost();
  const std::string path = savedDocument("Poster.ai", {{{"DejaVu Sans", "a"}}});
  // The record is set after the first save and then saved again, so the file the job reads holds
  // it.
  documents().setDictionaryEntry(kRecordKey, recordOf(c.record));
  documents().saveDocument();
  gGlobals.freeMode = c.extractOnly;  // saved with the preferences at quit
  // Kept to prove that a refused job leaves the file unchanged byte for byte.
  const std::string before = readBytes(path);

  std::ostringstream errors;
  // loadHost first closes the started host, which saves the preferences, and hands the job a fresh
  // host that is loaded but not started.
  const int status = aihost::archiveDocument(loadHost(), path, errors);

  if (c.error.empty()) {
    EXPECT_EQ(status, 0);
    EXPECT_EQ(errors.str(), "");
    const std::vector<EntryValue> record = recordEntries();
    // A rebuilt record has five entries, and this host's kMachineId in the fifth shows it was
    // rewritten here.
    ASSERT_EQ(record.size(), 5u);
    EXPECT_EQ(record[1], EntryValue::makeString(c.password));
    EXPECT_EQ(record[4], EntryValue::makeString(kMachineId));
  } else {
    EXPECT_EQ(status, 1);
    // A refusal reaches the stream as one line prefixed "aihost: ".
    EXPECT_EQ(errors.str(), "aihost: " + c.error + "\n");
    EXPECT_EQ(readBytes(path), before);
  }
}

// Without a password nothing is lost, so another computer's record is rebuilt with "". An integer
// counts as naming no computer, and a Unicode password is one the panel does not show.
INSTANTIATE_TEST_SUITE_P(
    Records, ArchiveJob,
    ::testing::Values(
        JobCase{"WrittenHere", protectedRecordFrom(EntryValue::makeString(kMachineId)), false, "", "pw"},
        JobCase{"WithoutPasswordFromAnotherComputer",
                {EntryValue::makeBoolean(false), EntryValue::makeString(""), EntryValue::makeBinary("zip bytes"),
                 EntryValue::makeUnicodeString("Contains fonts:"), EntryValue::makeString("another computer")},
                false, ""},
        JobCase{"FromAnotherComputer", protectedRecordFrom(EntryValue::makeString("another computer")), false,
                std::string("the archive's password was set on another computer") + kRemoved},
        JobCase{"WithoutAComputer", protectedRecord(), false,
                std::string("the archive names no computer that wrote it, so the panel does not show its "
                            "password") + kRemoved},
        JobCase{"ComputerThatIsNoText", protectedRecordFrom(EntryValue::makeInteger(7)), false,
                std::string("the archive names no computer that wrote it, so the panel does not show its "
                            "password") + kRemoved},
        JobCase{"WrittenHereWithAPasswordThatIsNoText",
                {EntryValue::makeBoolean(true), EntryValue::makeUnicodeString("pw"), EntryValue::makeBinary("zip"),
                 EntryValue::makeUnicodeString("Contains fonts:"), EntryValue::makeString(kMachineId)},
                false, std::string("the panel does not show the archive's password") + kRemoved},
        JobCase{"WrittenHereInExtractOnlyMode", protectedRecordFrom(EntryValue::makeString(kMachineId)), true,
                "the panel is in extract-only mode, which hides \"Update font archive\""},
        JobCase{"FromAnotherComputerInExtractOnlyMode", protectedRecordFrom(EntryValue::makeString("elsewhere")),
                true, "the panel is in extract-only mode, which hides \"Update font archive\""}),
    [](const ::testing::TestParamInfo<JobCase>& info) { return info.param.name; });

}  // namespace
}  // namespace typecove_test
