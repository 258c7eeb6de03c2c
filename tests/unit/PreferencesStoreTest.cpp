// The kit's preferences store: the file it writes, what it makes of files written by hand, its
// counters and its entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "ChildProcess.h"
#include "TempFolder.h"
#include "fileio/SafeWriteTesting.h"
#include "hdicore/Preferences.h"

using hdi::core::BoolPref;
using hdi::core::NumberPref;
using hdi::core::Preferences;
using hdi::core::StringPref;
using typecove_test::kChildCannotDrop;
using typecove_test::kChildPassed;
using typecove_test::namesIn;
using typecove_test::readBytes;
using typecove_test::runAsNobody;
using typecove_test::runInChild;
using typecove_test::StoppedSave;
using typecove_test::writeBytes;

namespace {

namespace fs = std::filesystem;

// Uses lstat, so for a link this is the link's own inode; 0 when lstat fails. A changed inode
// after a save shows that a new file was renamed over the old one, and an unchanged one shows a
// write in place.
ino_t inodeOf(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Permission bits only, of the link itself when path is a link. A failed lstat also gives 0, so a
// result of 0 cannot tell a missing file from one with mode 0.
mode_t modeOf(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// What the plug-in's first startup leaves on disk: the seven keys at their defaults, saved twice.
const char kFirstStartupFile[] =
    "{\r\n"
    "\t\"Prefs\":\r\n"
    "\t{\r\n"
    "\t\t\"SaveCount\":2,\r\n"
    "\t\t\"TypecoveOn\":false,\r\n"
    "\t\t\"__vn\":0,\r\n"
    "\t\t\"__vs\":\"\",\r\n"
    "\t\t\"autoVCheck\":true,\r\n"
    "\t\t\"freeMode\":false,\r\n"
    "\t\t\"pWord\":\"\",\r\n"
    "\t\t\"usePasswd\":false,\r\n"
    "\t\t\"vCheckDue\":\"2026-12-12\",\r\n"
    "\t\t\"vCheckFreq\":30\r\n"
    "\t}\r\n"
    "}";

// Each test gets its own temporary folder; path is the preferences file, and unreadable is the
// first name a file that cannot be used is set aside under.
class PreferencesStore : public ::testing::Test {
 protected:
  // Some tests replace fchmod, renameat2 or link with stubs; restoring the real calls keeps a stub
  // from reaching later tests.
  void TearDown() override { fileio::testing::setSystemCalls(fileio::testing::realSystemCalls()); }

  // Loads path into a fresh store.
  Preferences loaded() {
    // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
    // value.
    Preferences prefs;
    EXPECT_TRUE(prefs.load(path));
    return prefs;
  }

  // The file's text after loading the given text and saving it once.
  std::string resaved(const std::string& text) {
    // Loading and saving a hand-written text shows how the store rewrites it: tabs, CRLF line
    // ends, and its own keys SaveCount, __vn and __vs added.
    writeBytes(path, text);
    Preferences prefs = loaded();
    EXPECT_TRUE(prefs.save(path));
    return readBytes(path);
  }

  // Members are built in declaration order, and path and unreadable are built from folder, so
  // folder must stay declared first.
  typecove_test::TempFolder folder;
  const std::string path = folder.file("Preferences");
  const std::string unreadable = folder.file("Preferences.unreadable");
};

// A fresh document saved once with "TypecoveOn" bound to true.
const char kFreshFileWithTypecoveOn[] =
    "{\r\n\t\"Prefs\":\r\n\t{\r\n\t\t\"SaveCount\":1,\r\n\t\t\"TypecoveOn\":true,\r\n\t\t\"__vn\":0,\r\n"
    "\t\t\"__vs\":\"\"\r\n\t}\r\n}";

// The keys are bound in a different order from the one they are written in: the file lists them in
// byte order (uppercase, then '_', then lowercase), not in the order bound.
TEST_F(PreferencesStore, FirstStartupWritesTheSevenKeysAndTheStoreKeys) {
  Preferences prefs = loaded();
  StringPref due;
  NumberPref freq;
  BoolPref autoCheck, usePassword, typecoveOn, freeMode;
  StringPref password;
  // On a fresh document each binding succeeds and writes its default, which is how the defaults
  // reach the file.
  EXPECT_TRUE(prefs.persistentString("vCheckDue", "2026-12-12", due));
  EXPECT_TRUE(prefs.persistentNumber("vCheckFreq", 30, freq));
  EXPECT_TRUE(prefs.persistentBool("autoVCheck", true, autoCheck));
  EXPECT_TRUE(prefs.persistentBool("usePasswd", false, usePassword));
  EXPECT_TRUE(prefs.persistentString("pWord", "", password));
  EXPECT_TRUE(prefs.persistentBool("TypecoveOn", false, typecoveOn));
  EXPECT_TRUE(prefs.persistentBool("freeMode", false, freeMode));
  ASSERT_TRUE(prefs.save(path));
  const std::string first = readBytes(path);
  ASSERT_TRUE(prefs.save(path));
  EXPECT_EQ(readBytes(path), kFirstStartupFile);

  std::string expectedFirst = kFirstStartupFile;
  // 13 is the length of "SaveCount":2 with its quotes, so only the count is swapped.
  expectedFirst.replace(expectedFirst.find("\"SaveCount\":2"), 13, "\"SaveCount\":1");
  EXPECT_EQ(first, expectedFirst);
}

TEST_F(PreferencesStore, BoundEntriesReadAndWriteTheDocument) {
  writeBytes(path, kFirstStartupFile);
  Preferences prefs = loaded();
  StringPref due;
  NumberPref freq;
  BoolPref autoCheck;
  prefs.persistentString("vCheckDue", "1999-01-01", due);
  prefs.persistentNumber("vCheckFreq", 99, freq);
  prefs.persistentBool("autoVCheck", false, autoCheck);
  EXPECT_EQ(due.value(), "2026-12-12");
  EXPECT_EQ(freq.value(), 30);
  EXPECT_TRUE(autoCheck.value());

  NumberPref sameFreq = freq;  // a copy shares the value
  sameFreq.setValue(7);
  autoCheck.setValue(false);
  due.setValue("2027-01-11");
  EXPECT_EQ(freq.value(), 7);
  ASSERT_TRUE(prefs.save(path));

  Preferences again = loaded();
  // A new store, bound with defaults unlike the stored values, must read the values the first
  // store saved.
  again.persistentNumber("vCheckFreq", 99, freq);
  again.persistentBool("autoVCheck", true, autoCheck);
  again.persistentString("vCheckDue", "", due);
  EXPECT_EQ(freq.value(), 7);
  EXPECT_FALSE(autoCheck.value());
  EXPECT_EQ(due.value(), "2027-01-11");
}

// Worked example for the case below: a stored 4.5 counts as 5, so one save writes 6.
TEST_F(PreferencesStore, SaveCountCountsEverySaveAndOnlyNumbers) {
  Preferences prefs = loaded();
  NumberPref count;
  // The default -1 is not used: the store keeps its own SaveCount at 0 before any save, and a
  // bound entry sees each save's increment.
  prefs.persistentNumber("SaveCount", -1, count);
  EXPECT_EQ(count.value(), 0);
  for (int i = 0; i < 3; ++i) prefs.save(path);
  EXPECT_EQ(count.value(), 3);
  EXPECT_NE(readBytes(path).find("\"SaveCount\":3,"), std::string::npos);

  // A fraction is counted from its rounded value; another kind is left as it is.
  EXPECT_NE(resaved("{\"Prefs\":{\"SaveCount\":4.5}}").find("\"SaveCount\":6,"), std::string::npos);
  EXPECT_NE(resaved("{\"Prefs\":{\"SaveCount\":\"many\"}}").find("\"SaveCount\":\"many\","), std::string::npos);
}

// Only the count changes between two saves, so the text written is otherwise stable; swapping 1
// for 2 must give the second file.
TEST_F(PreferencesStore, TwoSavesInARowDifferOnlyInSaveCount) {
  Preferences prefs = loaded();
  prefs.save(path);
  std::string first = readBytes(path);
  prefs.save(path);
  first.replace(first.find("\"SaveCount\":1"), 13, "\"SaveCount\":2");
  EXPECT_EQ(readBytes(path), first);
}

// Each member holds another kind: a string for the number, a number or a string for a bool, a bool
// for the string, an array for a bool.
TEST_F(PreferencesStore, MemberOfAnotherKindGivesTheDefaultUntilWrittenInTheEntrysOwnKind) {
  writeBytes(path,
             "{\"Prefs\":{\"vCheckFreq\":\"weekly\",\"autoVCheck\":1,\"pWord\":false,\"TypecoveOn\":\"true\","
             "\"freeMode\":[true]}}");
  Preferences prefs = loaded();
  NumberPref freq;
  BoolPref autoCheck, typecoveOn, freeMode;
  StringPref password;
  // Binding to a member of another kind returns false, and the entry then reads its default.
  EXPECT_FALSE(prefs.persistentNumber("vCheckFreq", 30, freq));
  EXPECT_FALSE(prefs.persistentBool("autoVCheck", true, autoCheck));
  EXPECT_FALSE(prefs.persistentString("pWord", "secret", password));
  EXPECT_FALSE(prefs.persistentBool("TypecoveOn", false, typecoveOn));
  EXPECT_FALSE(prefs.persistentBool("freeMode", false, freeMode));
  EXPECT_EQ(freq.value(), 30);
  EXPECT_TRUE(autoCheck.value());
  EXPECT_EQ(password.value(), "secret");
  EXPECT_FALSE(typecoveOn.value());
  EXPECT_FALSE(freeMode.value());

  // Unwritten, the members stay as they were stored.
  ASSERT_TRUE(prefs.save(path));
  // The array is rewritten in the store's layout, spread over lines, but keeps its kind because it
  // was never written.
  const std::string unwritten = readBytes(path);
  for (const char* member : {"\"vCheckFreq\":\"weekly\"", "\"autoVCheck\":1,", "\"pWord\":false,",
                             "\"TypecoveOn\":\"true\",", "\"freeMode\":\r\n\t\t[\r\n\t\t\ttrue\r\n\t\t],"})
    EXPECT_NE(unwritten.find(member), std::string::npos) << member << " in " << unwritten;

  // Written, each takes the entry's kind in its place; a copy made before the write sees it.
  const BoolPref sameSwitch = typecoveOn;
  freq.setValue(5);
  autoCheck.setValue(false);
  password.setValue("other");
  typecoveOn.setValue(true);
  EXPECT_EQ(freq.value(), 5);
  EXPECT_TRUE(sameSwitch.value());
  ASSERT_TRUE(prefs.save(path));
  // Only the four written entries changed kind; freeMode was bound but never written, so it stays
  // an array.
  EXPECT_EQ(readBytes(path),
            "{\r\n\t\"Prefs\":\r\n\t{\r\n\t\t\"SaveCount\":2,\r\n\t\t\"TypecoveOn\":true,\r\n\t\t\"__vn\":0,\r\n"
            "\t\t\"__vs\":\"\",\r\n\t\t\"autoVCheck\":false,\r\n\t\t\"freeMode\":\r\n\t\t[\r\n\t\t\ttrue\r\n\t\t],\r\n"
            "\t\t\"pWord\":\"other\",\r\n\t\t\"vCheckFreq\":5\r\n\t}\r\n}");

  // Now that the members hold the entries' own kinds, binding succeeds and reads the stored
  // values.
  Preferences again = loaded();
  EXPECT_TRUE(again.persistentBool("TypecoveOn", false, typecoveOn));
  EXPECT_TRUE(typecoveOn.value());
  EXPECT_TRUE(again.persistentNumber("vCheckFreq", 30, freq));
  EXPECT_EQ(freq.value(), 5);
}

// A hand-written file: spaces, LF line ends, uppercase TRUE, fractions, an exponent, a duplicate
// key and a member outside Prefs.
TEST_F(PreferencesStore, HandWrittenFileReadsAndIsRewrittenInTheDialect) {
  writeBytes(path,
             "{\n  \"Other\" : [ 1 , 2 ],\n  \"Prefs\" : {\n    \"autoVCheck\" : TRUE,\n    \"vCheckFreq\" : 7.5,\n"
             "    \"neg\" : -7.5,\n    \"exp\" : 1e2,\n    \"pWord\" : \"a\",\n    \"pWord\" : \"b\"\n  }\n}\n");
  Preferences prefs = loaded();
  BoolPref autoCheck;
  NumberPref freq, negative, exponent;
  StringPref password;
  prefs.persistentBool("autoVCheck", false, autoCheck);
  prefs.persistentNumber("vCheckFreq", 30, freq);
  prefs.persistentNumber("neg", 0, negative);
  prefs.persistentNumber("exp", 0, exponent);
  prefs.persistentString("pWord", "", password);
  EXPECT_TRUE(autoCheck.value());
  // Halves round away from zero, 7.5 to 8 and -7.5 to -8; 1e2 reads as 1, and of duplicate keys
  // the first one counts.
  EXPECT_EQ(freq.value(), 8);
  EXPECT_EQ(negative.value(), -8);
  EXPECT_EQ(exponent.value(), 1);
  EXPECT_EQ(password.value(), "a");

  freq.setValue(freq.value());  // the plug-in writes back what it read: an integer
  ASSERT_TRUE(prefs.save(path));
  // Other is kept, the duplicate pWord collapses to its first value, neg keeps -7.5 because it was
  // never written, and exp is written as 1.
  EXPECT_EQ(readBytes(path),
            "{\r\n\t\"Other\":\r\n\t[\r\n\t\t1,\r\n\t\t2\r\n\t],\r\n\t\"Prefs\":\r\n\t{\r\n"
            "\t\t\"SaveCount\":1,\r\n\t\t\"__vn\":0,\r\n\t\t\"__vs\":\"\",\r\n\t\t\"autoVCheck\":true,\r\n"
            "\t\t\"exp\":1,\r\n\t\t\"neg\":-7.5,\r\n\t\t\"pWord\":\"a\",\r\n\t\t\"vCheckFreq\":8\r\n\t}\r\n}");
}

TEST_F(PreferencesStore, PasswordWithQuotesAndBackslashesReadsBackUnchanged) {
  // Each secret needs escaping when written: quotes, backslashes (one at the end), and bytes
  // outside ASCII.
  const std::string secrets[] = {"ends with \\", "q\"u\\o\\\"te\\\\", "\\", "\"", "p\xC3\xA4ss \\n"};
  for (const std::string& secret : secrets) {
    {
      Preferences prefs = loaded();
      StringPref password;
      prefs.persistentString("pWord", "", password);
      password.setValue(secret);
      ASSERT_TRUE(prefs.save(path));
    }
    Preferences prefs = loaded();
    StringPref password;
    EXPECT_TRUE(prefs.persistentString("pWord", "default", password));
    EXPECT_EQ(password.value(), secret);
  }
}

// A file that cannot be parsed may still hold the user's settings: the first save sets it aside,
// under the next free name, so that every copy kept before stays.
TEST_F(PreferencesStore, UnusableFileGivesAFreshDocumentAndIsSetAsideByTheNextSave) {
  // Cut off inside the Prefs object, so the text has no closing braces.
  std::string cutShort = kFirstStartupFile;
  cutShort.resize(cutShort.find("\"freeMode\""));
  // Nesting 100000 arrays deep must be refused by a depth bound rather than read.
  const std::string tooDeep = "{\"Prefs\":{\"TypecoveOn\":false,\"deep\":" + std::string(100000, '[') +
                              std::string(100000, ']') + "}}";
  // The limit is 100 containers open at once: the root, "Prefs" and 99 arrays read, one more does not.
  const std::string justTooDeep = "{\"Prefs\":{\"deep\":" + std::string(99, '[') + std::string(99, ']') + "}}";
  const std::string typo = "{\"Prefs\":{\"pWord\":\"secret\",\"autoVCheck\":tru}}";
  // These fail in different ways: a cut text, no JSON, a root that is an array, an unclosed root,
  // nesting too deep and a misspelt literal.
  const std::string unusable[] = {cutShort, "not json", "[1,2]", "{\"Prefs\":{\"a\":1}", tooDeep, justTooDeep, typo};
  // An older set-aside copy already holds the first name, so the copies made here start at -2.
  writeBytes(unreadable, "an older unreadable file");
  std::vector<std::string> names = {"Preferences", "Preferences.unreadable"};
  int number = 1;
  for (const std::string& text : unusable) {
    SCOPED_TRACE(text.substr(0, 40));
    // number starts at 1, so the first case's copy is expected at "-2", the next at "-3", and so
    // on.
    const std::string kept = unreadable + "-" + std::to_string(++number);
    names.push_back("Preferences.unreadable-" + std::to_string(number));
    writeBytes(path, text);
    Preferences prefs = loaded();
    // Loading alone never changes the file; only the save sets it aside.
    EXPECT_EQ(readBytes(path), text);
    BoolPref typecoveOn;
    // An unusable file gives a fresh document, so the binding succeeds with the default true.
    EXPECT_TRUE(prefs.persistentBool("TypecoveOn", true, typecoveOn));
    EXPECT_TRUE(typecoveOn.value());
    ASSERT_TRUE(prefs.save(path));
    EXPECT_EQ(readBytes(path), kFreshFileWithTypecoveOn);
    EXPECT_EQ(readBytes(kept), text);
    ASSERT_TRUE(prefs.save(path));  // once set aside, saves write as ever
    EXPECT_EQ(readBytes(kept), text);
    EXPECT_EQ(readBytes(unreadable), "an older unreadable file");
    EXPECT_EQ(namesIn(folder.path()), names);
  }
}

// A file of kMaxFileBytes is read; one byte more, and it is not read at all but set aside as it is
// (a damaged disk or a stray copy may hold gigabytes), the settings written fresh.
TEST_F(PreferencesStore, FileLargerThanTheBoundIsSetAsideUnread) {
  // Exactly at the bound the file is read; one byte over, it is set aside unread.
  for (const uint64_t size : {Preferences::kMaxFileBytes, Preferences::kMaxFileBytes + 1}) {
    SCOPED_TRACE(size);
    const bool tooLarge = size > Preferences::kMaxFileBytes;
    writeBytes(path, "{\"Prefs\":{\"pWord\":\"kept\"}}");
    // Zeros after the root, which a read skips; sparse, so no more than that is written.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
    const std::string original = readBytes(path);
    Preferences prefs = loaded();
    StringPref password;
    EXPECT_TRUE(prefs.persistentString("pWord", "", password));
    // Only the file that is read yields the stored "kept"; the larger one gives the fresh default
    // "".
    EXPECT_EQ(password.value(), tooLarge ? "" : "kept");
    ASSERT_TRUE(prefs.save(path));
    EXPECT_NE(readBytes(path).find(tooLarge ? "\"pWord\":\"\"" : "\"pWord\":\"kept\""), std::string::npos);
    if (tooLarge) {
      const std::string kept = readBytes(unreadable);
      EXPECT_EQ(kept.size(), original.size());
      // EXPECT_TRUE on == instead of EXPECT_EQ, so a failure does not print two strings the size
      // of the bound.
      EXPECT_TRUE(kept == original) << "the copy set aside is not the file as it was";
      EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"Preferences", "Preferences.unreadable"}));
    } else {
      EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"Preferences"});
    }
  }
}

// Three texts that read, among them one with no Prefs at all; three rounds of load, save, reload
// and save must never set any of them aside.
TEST_F(PreferencesStore, FileThatReadsIsNeverSetAsideNorIsAMissingOrEmptyOne) {
  const std::string good = "{\"Prefs\":{\"vCheckFreq\":7.5,\"TypecoveOn\":TRUE}}";
  for (const std::string& text : {good, std::string(kFirstStartupFile), std::string("{\"Other\":1}")}) {
    writeBytes(path, text);
    for (int start = 0; start < 3; ++start) {
      Preferences prefs = loaded();
      ASSERT_TRUE(prefs.save(path));
      EXPECT_TRUE(prefs.reload(path));
      ASSERT_TRUE(prefs.save(path));
    }
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"Preferences"});
  }
  // A missing file and an empty one are treated as fresh, not as unusable.
  fs::remove(path);
  Preferences missing = loaded();
  ASSERT_TRUE(missing.save(path));
  writeBytes(path, "");
  Preferences empty = loaded();
  ASSERT_TRUE(empty.save(path));
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"Preferences"});
}

// A missing file or a folder loads as a fresh document: not empty, with SaveCount at 0 rather than
// the default 5. Saving over a folder fails.
TEST_F(PreferencesStore, MissingFileOrFolderLoadsFresh) {
  Preferences prefs;
  EXPECT_TRUE(prefs.load(folder.file("missing")));
  EXPECT_FALSE(prefs.isEmpty());
  Preferences fromFolder;
  EXPECT_TRUE(fromFolder.load(folder.path()));
  NumberPref count;
  EXPECT_TRUE(fromFolder.persistentNumber("SaveCount", 5, count));
  EXPECT_EQ(count.value(), 0);
  EXPECT_FALSE(fromFolder.save(folder.path()));
  EXPECT_TRUE(fs::is_directory(folder.path()));  // a folder is never set aside
}

// A Prefs that is not an object is replaced by the store's object, and other members are kept; an
// empty object is written as braces around a blank line.
TEST_F(PreferencesStore, RootWithoutAnObjectPrefsKeepsItsMembers) {
  EXPECT_EQ(resaved("{\"Other\":\"kept\"}"),
            "{\r\n\t\"Other\":\"kept\",\r\n\t\"Prefs\":\r\n\t{\r\n\t\t\"SaveCount\":1,\r\n\t\t\"__vn\":0,\r\n"
            "\t\t\"__vs\":\"\"\r\n\t}\r\n}");
  EXPECT_EQ(resaved("{\"Prefs\":[true],\"z\":{}}"),
            "{\r\n\t\"Prefs\":\r\n\t{\r\n\t\t\"SaveCount\":1,\r\n\t\t\"__vn\":0,\r\n"
            "\t\t\"__vs\":\"\"\r\n\t},\r\n\t\"z\":\r\n\t{\r\n\r\n\t}\r\n}");
}

// __vn and __vs holding other kinds, and a null member, are written back as they were stored.
TEST_F(PreferencesStore, StoreKeysOfAnotherKindAreKept) {
  EXPECT_EQ(resaved("{\"Prefs\":{\"__vn\":\"1.2\",\"__vs\":3,\"x\":null}}"),
            "{\r\n\t\"Prefs\":\r\n\t{\r\n\t\t\"SaveCount\":1,\r\n\t\t\"__vn\":\"1.2\",\r\n\t\t\"__vs\":3,\r\n"
            "\t\t\"x\":null\r\n\t}\r\n}");
}

// A reload replaces the document, and an entry bound before it still points at the old one: its
// write never reaches the file until it is bound again.
TEST_F(PreferencesStore, EntriesBoundBeforeALoadLeaveTheNewDocumentAlone) {
  Preferences prefs = loaded();
  BoolPref typecoveOn;
  prefs.persistentBool("TypecoveOn", false, typecoveOn);
  prefs.save(path);

  EXPECT_TRUE(prefs.reload(path));
  typecoveOn.setValue(true);
  EXPECT_TRUE(typecoveOn.value());
  prefs.save(path);
  EXPECT_NE(readBytes(path).find("\"TypecoveOn\":false"), std::string::npos);

  prefs.persistentBool("TypecoveOn", true, typecoveOn);
  EXPECT_FALSE(typecoveOn.value());
}

// A default-built store has no document: saving fails without creating a file, and bindings fail,
// leaving entries that ignore setValue and read zero or empty values.
TEST_F(PreferencesStore, EmptyStoreAndEmptyEntries) {
  Preferences prefs;
  const Preferences copy = prefs;
  EXPECT_TRUE(prefs.isEmpty());
  EXPECT_FALSE(prefs.save(path));
  struct stat info;
  EXPECT_NE(::stat(path.c_str(), &info), 0);

  BoolPref flag;
  NumberPref number;
  StringPref text;
  EXPECT_FALSE(prefs.persistentBool("a", true, flag));
  EXPECT_FALSE(prefs.persistentNumber("b", 3, number));
  EXPECT_FALSE(prefs.persistentString("c", "x", text));
  flag.setValue(true);
  number.setValue(4);
  text.setValue("y");
  EXPECT_TRUE(flag.isEmpty());
  EXPECT_FALSE(flag.value());
  EXPECT_EQ(number.value(), 0);
  EXPECT_EQ(text.value(), "");

  prefs.load(path);
  // The copy was made while prefs was empty, yet the load into prefs shows through it.
  EXPECT_FALSE(copy.isEmpty());  // copies share one document
}

TEST_F(PreferencesStore, FileIsOwnerOnlyAcrossSavesWhateverModeAnOlderFileHad) {
  // With umask 0 any group or other bit the save set would show, so 0600 comes from the store
  // itself.
  const mode_t previous = ::umask(0);
  Preferences prefs = loaded();
  StringPref password;
  prefs.persistentString("pWord", "secret", password);
  const bool saved = prefs.save(path) && prefs.save(path);
  ::umask(previous);
  ASSERT_TRUE(saved);
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  const ino_t before = inodeOf(path);
  ASSERT_TRUE(prefs.save(path));
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // A new inode shows that the file was written beside the old one and renamed over it, not
  // changed in place.
  EXPECT_NE(info.st_ino, before);  // written beside and renamed over the old file
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"Preferences"});

  // A file system that keeps fixed modes refuses every change: the file is created owner-only.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  // fchmod always fails, as on a file system with fixed modes.
  fileio::testing::SystemCalls calls = fileio::testing::realSystemCalls();
  calls.fchmod = [](int, mode_t) {
    errno = EPERM;
    return -1;
  };
  fileio::testing::setSystemCalls(calls);
  // Under umask 022, a file created 0666 and never changed would end up 0644, so 0600 here shows
  // the mode was set at creation.
  const mode_t plainMask = ::umask(022);
  const bool savedWithFixedModes = prefs.save(path);
  ::umask(plainMask);
  ASSERT_TRUE(savedWithFixedModes);
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"Preferences"});
}

TEST_F(PreferencesStore, SaveThatCannotWriteEverythingKeepsTheOlderFileWhole) {
  writeBytes(path, kFirstStartupFile);
  enum Outcome { kSaved = 10, kRefused, kNoLimit, kNotLoaded };
  // The save runs in a forked child, so the size limit affects only the child; _exit keeps the
  // child from running the test process's destructors and exit handlers.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A write limit far below the new text, as on a full disk: writes past it fail with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(kNoLimit);
    limit.rlim_cur = 512;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(kNoLimit);
    Preferences prefs;
    StringPref password;
    if (!prefs.load(path) || !prefs.persistentString("pWord", "", password)) ::_exit(kNotLoaded);
    // 4096 bytes of password make the new text far exceed the 512-byte limit.
    password.setValue(std::string(4096, 'x'));
    ::_exit(prefs.save(path) ? kSaved : kRefused);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  if (WEXITSTATUS(status) == kNoLimit) GTEST_SKIP() << "no write limit can be set here";
  EXPECT_EQ(WEXITSTATUS(status), kRefused);
  // The refused save leaves the older file byte for byte and leaves no temporary beside it.
  EXPECT_EQ(readBytes(path), kFirstStartupFile);
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"Preferences"});
}

// The file escapes the key's quotes and backslashes; after a save and a reload, both members must
// still be found under their unescaped keys.
TEST_F(PreferencesStore, KeyWithQuotesAndBackslashesKeepsEveryMemberAcrossASave) {
  const std::string oddKey = "note \"a\" \\ b\\";
  writeBytes(path, "{\"Prefs\":{\"note \\\"a\\\" \\\\ b\\\\\":\"v\",\"pWord\":\"secret\"}}");
  {
    Preferences prefs = loaded();
    ASSERT_TRUE(prefs.save(path));
  }
  Preferences prefs = loaded();
  StringPref note, password;
  EXPECT_TRUE(prefs.persistentString(oddKey, "", note));
  EXPECT_TRUE(prefs.persistentString("pWord", "", password));
  EXPECT_EQ(note.value(), "v");
  EXPECT_EQ(password.value(), "secret");
}

TEST_F(PreferencesStore, NumbersOutOfRangeReadAsTheNearestInteger) {
  // A 1 followed by 400 zeros is beyond the range of a double, let alone of int64_t.
  const std::string huge = "1" + std::string(400, '0');
  writeBytes(path, "{\"Prefs\":{\"a\":" + huge + ".5,\"b\":-" + huge + ".5,\"c\":-" + huge + "}}");
  Preferences prefs = loaded();
  NumberPref a, b, c;
  prefs.persistentNumber("a", 0, a);
  prefs.persistentNumber("b", 0, b);
  prefs.persistentNumber("c", 0, c);
  EXPECT_EQ(a.value(), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(b.value(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(c.value(), std::numeric_limits<int64_t>::min());
}

// ---- the file on disk: links, folders that refuse new files, FIFOs, killed saves ----

// The settings of kFirstStartupFile, saved once more.
std::string savedAgain() {
  // kFirstStartupFile with its count raised from 2 to 3, as one more save writes it.
  std::string text = kFirstStartupFile;
  text.replace(text.find("\"SaveCount\":2"), 13, "\"SaveCount\":3");
  return text;
}

// The save writes through absolute, relative, chained and dangling links to the file they finally
// name, and each link stays a link.
TEST_F(PreferencesStore, LinkedFileGetsTheSettingsAndTheLinksStay) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // link -> target; "@" stands for the test's folder
    std::string file;                                       // what the links finally name
    bool exists;
  } cases[] = {
      {"absolute", {{"Preferences", "@/files/real"}}, "files/real", true},
      {"relative", {{"Preferences", "files/real"}}, "files/real", true},
      {"chain of two", {{"Preferences", "files/second"}, {"files/second", "real"}}, "files/real", true},
      {"dangling", {{"Preferences", "files/missing"}}, "files/missing", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder.file("files"));
    fs::remove(path);
    fs::create_directories(folder.file("files"));
    if (c.exists) writeBytes(folder.file(c.file), kFirstStartupFile);
    for (const auto& link : c.links) {
      std::string target = link.second;
      // A target starting with "@" is made absolute under the test's folder; the others are
      // resolved relative to the link's folder.
      if (target[0] == '@') target = folder.path() + target.substr(1);
      ASSERT_EQ(::symlink(target.c_str(), folder.file(link.first).c_str()), 0);
    }
    Preferences prefs = loaded();
    StringPref due;
    EXPECT_EQ(prefs.persistentString("vCheckDue", "2026-12-12", due), true);
    EXPECT_EQ(due.value(), "2026-12-12");
    ASSERT_TRUE(prefs.save(path));

    for (const auto& link : c.links) EXPECT_TRUE(fs::is_symlink(folder.file(link.first))) << link.first;
    if (c.exists) {
      EXPECT_EQ(readBytes(folder.file(c.file)), savedAgain());
    } else {
      // A dangling link's target is created by the save, with the fresh defaults bound above.
      EXPECT_NE(readBytes(folder.file(c.file)).find("\"vCheckDue\":\"2026-12-12\""), std::string::npos);
    }
    EXPECT_EQ(modeOf(folder.file(c.file)), 0600u);
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"Preferences", "files"}));
  }
}

// A folder that refuses new files to nobody: the save writes a file nobody may write in place. With
// no room for the new text (a write limit below it, as on a full disk) the older file stays whole.
TEST_F(PreferencesStore, FolderRefusingNewFilesIsSavedInPlaceWhereTheFileMayBeWritten) {
  // Only root can chown the file to nobody and let a process drop to nobody to save it.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder that refuses nobody";
  ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
  const struct {
    const char* what;
    bool writable;
    rlim_t sizeLimit;
    bool saved;
  } cases[] = {{"writable file", true, RLIM_INFINITY, true},
               {"file not writable", false, RLIM_INFINITY, false},
               {"no room for the new text", true, 512, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(path, kFirstStartupFile);
    // The file is owned by nobody only in the writable case; otherwise root owns it and mode 0644
    // denies nobody the write.
    ASSERT_EQ(::chown(path.c_str(), c.writable ? typecove_test::nobodyUser() : 0, typecove_test::nobodyGroup()), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    const ino_t before = inodeOf(path);
    // The child returns 10 when saved, 11 when refused, and 12 when its setup failed.
    const std::optional<int> status = runAsNobody([&] {
      Preferences prefs;
      if (!prefs.load(path)) return 12;
      if (c.sizeLimit != RLIM_INFINITY) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return 12;
        limit.rlim_cur = c.sizeLimit;
        StringPref password;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || !prefs.persistentString("pWord", "", password)) return 12;
        password.setValue(std::string(4096, 'x'));
      }
      return prefs.save(path) ? 10 : 11;
    });
    ASSERT_TRUE(status.has_value());
    if (*status == kChildCannotDrop) GTEST_SKIP() << "cannot become nobody here";
    EXPECT_EQ(*status, c.saved ? 10 : 11);
    // The inode never changes: the folder refuses nobody a new file, so a save can only write in
    // place or not at all.
    EXPECT_EQ(inodeOf(path), before);
    EXPECT_EQ(readBytes(path), c.saved ? savedAgain() : std::string(kFirstStartupFile));
    // A save in place sets 0600; a refused one leaves the 0644 given above.
    EXPECT_EQ(modeOf(path), c.writable ? 0600u : 0644u);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"Preferences"});
  }
}

// Opening a FIFO to read waits for a writer: in a child with a bound, so a regression fails.
TEST_F(PreferencesStore, FifoIsReadAsUnreadableAtOnceAndSetAside) {
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // Each step that fails returns its own code, so the status shows where the child stopped.
  const std::optional<int> status = runInChild([this] {
    Preferences prefs;
    if (!prefs.load(path)) return 1;
    BoolPref typecoveOn;
    if (!prefs.persistentBool("TypecoveOn", true, typecoveOn)) return 2;
    return prefs.save(path) ? kChildPassed : 3;
  });
  EXPECT_EQ(status, std::optional<int>(kChildPassed)) << "none: the load hung";
  ASSERT_TRUE(fs::is_regular_file(path));  // reading a FIFO here would wait for ever
  EXPECT_EQ(readBytes(path), kFreshFileWithTypecoveOn);
  struct stat info;
  // lstat, so the FIFO set aside is examined without opening it.
  ASSERT_EQ(::lstat(unreadable.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// The folder belongs to nobody, who may rename in it, but mode 0 keeps nobody from reading the
// file; it is set aside with its mode unchanged.
TEST_F(PreferencesStore, FileTheUserCannotReadIsSetAside) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the folder to nobody";
  ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
  ASSERT_EQ(::chown(folder.path().c_str(), typecove_test::nobodyUser(), typecove_test::nobodyGroup()), 0);
  writeBytes(path, kFirstStartupFile);
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  const std::optional<int> status = runAsNobody([this] {
    Preferences prefs;
    BoolPref typecoveOn;
    const bool ok = prefs.load(path) && prefs.persistentBool("TypecoveOn", true, typecoveOn) && prefs.save(path);
    return ok ? 10 : 11;
  });
  ASSERT_TRUE(status.has_value());
  if (*status == kChildCannotDrop) GTEST_SKIP() << "cannot become nobody here";
  EXPECT_EQ(*status, 10);
  EXPECT_EQ(readBytes(unreadable), kFirstStartupFile);
  EXPECT_EQ(modeOf(unreadable), 0u);
  EXPECT_EQ(readBytes(path), kFreshFileWithTypecoveOn);
}

// The unusable file is reached through a link; the copy is kept beside the target as
// files/real.unreadable, not beside the link.
TEST_F(PreferencesStore, UnreadableFileALinkNamesIsSetAsideBesideItselfAndTheLinkStays) {
  fs::create_directories(folder.file("files"));
  writeBytes(folder.file("files/real"), "{\"Prefs\":{\"pWord\":\"kept\" nope}}");
  ASSERT_EQ(::symlink("files/real", path.c_str()), 0);
  Preferences prefs = loaded();
  BoolPref typecoveOn;
  prefs.persistentBool("TypecoveOn", true, typecoveOn);
  ASSERT_TRUE(prefs.save(path));
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(readBytes(folder.file("files/real.unreadable")), "{\"Prefs\":{\"pWord\":\"kept\" nope}}");
  EXPECT_EQ(readBytes(folder.file("files/real")), kFreshFileWithTypecoveOn);
  EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"Preferences", "files"}));
}

// Fails the way a file system without a no-replace rename does.
int renameWithoutNoReplace(int, const char*, int, const char*, unsigned) {
  errno = EINVAL;
  return -1;
}
// Fails the way a file system without hard links does.
int linkRefused(const char*, const char*) {
  errno = EPERM;
  return -1;
}

// Whatever stands at a name a copy could be kept under is passed over, and stays as it was: the copy
// takes the next free name. Where the file system cannot rename without replacing, a link to the new
// name and the old name's removal do the same; where it has no links either (many FUSE mounts, SMB
// without unix extensions), the file is renamed over an empty file created at the free name.
TEST_F(PreferencesStore, WhateverStandsAtTheNameOfAKeptCopyIsPassedOver) {
  // For each thing standing at .unreadable, with a file already at -2, the copy must land at -3
  // under each of the three ways of renaming.
  const std::string typo = "{\"Prefs\":{\"pWord\":\"kept\" nope}}";
  const std::string elsewhere = folder.file("elsewhere");
  const struct {
    const char* what;
    std::function<void()> make;
    std::function<void()> check;
  } standing[] = {
      {"file", [&] { writeBytes(unreadable, "kept before"); },
       [&] { EXPECT_EQ(readBytes(unreadable), "kept before"); }},
      {"folder", [&] { fs::create_directories(unreadable + "/inside"); },
       [&] { EXPECT_TRUE(fs::is_directory(unreadable + "/inside")); }},
      {"link", [&] {
         writeBytes(elsewhere, "named by a link");
         fs::create_symlink(elsewhere, unreadable);
       },
       [&] {
         EXPECT_EQ(fs::read_symlink(unreadable), elsewhere);
         EXPECT_EQ(readBytes(elsewhere), "named by a link");
       }},
      {"dangling link", [&] { fs::create_symlink(folder.file("missing"), unreadable); },
       [&] { EXPECT_EQ(fs::read_symlink(unreadable), folder.file("missing")); }},
  };
  const struct {
    const char* what;
    bool noReplaceRename;
    bool links;
  } fileSystems[] = {
      {"", true, true}, {", linked and removed", false, true}, {", renamed over a placeholder", false, false}};
  for (const auto& fileSystem : fileSystems) {
    fileio::testing::SystemCalls calls = fileio::testing::realSystemCalls();
    // Without the no-replace rename, the copy is linked to its new name and the old name removed.
    if (!fileSystem.noReplaceRename) calls.renameat2 = &renameWithoutNoReplace;
    // With neither, the file is renamed over an empty file created at the free name.
    if (!fileSystem.links) calls.link = &linkRefused;
    fileio::testing::setSystemCalls(calls);
    for (const auto& c : standing) {
      SCOPED_TRACE(std::string(c.what) + fileSystem.what);
      c.make();
      writeBytes(unreadable + "-2", "kept before too");
      writeBytes(path, typo);
      Preferences prefs = loaded();
      EXPECT_TRUE(prefs.save(path));
      c.check();
      EXPECT_EQ(readBytes(unreadable + "-2"), "kept before too");
      EXPECT_EQ(readBytes(unreadable + "-3"), typo);
      EXPECT_NE(readBytes(path).find("\"SaveCount\":1"), std::string::npos);
      EXPECT_TRUE(prefs.save(path));
      EXPECT_NE(readBytes(path).find("\"SaveCount\":2"), std::string::npos);
      const std::vector<std::string> names = {"Preferences", "Preferences.unreadable", "Preferences.unreadable-2",
                                              "Preferences.unreadable-3"};
      std::vector<std::string> found = namesIn(folder.path());
      // The link's target lies outside the kept names and is left out of the comparison.
      found.erase(std::remove(found.begin(), found.end(), "elsewhere"), found.end());
      EXPECT_EQ(found, names);
      // Clears what this case left, so the next one starts with only the preferences file and its
      // own standing thing.
      for (const std::string& name : {unreadable, unreadable + "-2", unreadable + "-3", elsewhere}) {
        fs::remove_all(name);
      }
    }
  }
}

// A folder that refuses new files to nobody, holding a file nobody may write that does not parse: it
// cannot be set aside there, so no save writes over it.
TEST_F(PreferencesStore, UnreadableFileThatCannotBeSetAsideIsNotWrittenOver) {
  // The folder is root's and 0755, so nobody cannot create a name in it to set the file aside;
  // both saves must fail and leave the file unchanged.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder that refuses nobody";
  ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
  const std::string typo = "{\"Prefs\":{\"pWord\":\"kept\" nope}}";
  writeBytes(path, typo);
  ASSERT_EQ(::chown(path.c_str(), typecove_test::nobodyUser(), typecove_test::nobodyGroup()), 0);
  const std::optional<int> status = runAsNobody([this] {
    Preferences prefs;
    return prefs.load(path) && !prefs.save(path) && !prefs.save(path) ? 10 : 11;
  });
  ASSERT_TRUE(status.has_value());
  if (*status == kChildCannotDrop) GTEST_SKIP() << "cannot become nobody here";
  EXPECT_EQ(*status, 10);
  EXPECT_EQ(readBytes(path), typo);
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"Preferences"});
}

// A device is never moved, not even by a user who may: the save fails and leaves it.
TEST_F(PreferencesStore, DeviceIsNeitherReadNorSetAside) {
  // Making a device node needs privilege, so without it the test is skipped.
  if (::mknod(path.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) != 0) GTEST_SKIP() << "cannot make a device node here";
  Preferences prefs = loaded();
  // The device is neither read nor moved, so the save fails and leaves it in place.
  EXPECT_FALSE(prefs.save(path));
  struct stat info;
  ASSERT_EQ(::lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"Preferences"});
}

// Saves killed just before their rename, with unnamed and with named temporaries; one stopped save stays
// alive meanwhile and keeps its temporary.
TEST_F(PreferencesStore, KilledSavesLeaveNothingOnceASaveCompletesAndALiveOneIsLeftAlone) {
  // One save is kept stopped, and three are left unfinished, one with an unnamed temporary and two
  // with named ones.
  writeBytes(path, kFirstStartupFile);
  const auto save = [this] {
    Preferences prefs;
    prefs.load(path);
    prefs.save(path);
  };
  StoppedSave live;
  ASSERT_TRUE(live.start(save, true));
  for (const bool named : {false, true, true}) {
    StoppedSave killed;
    ASSERT_TRUE(killed.start(save, named));
  }
  Preferences prefs = loaded();
  ASSERT_TRUE(prefs.save(path));
  EXPECT_EQ(readBytes(path), savedAgain());
  // After a completed save, only the file and the live save's temporary remain; the killed saves'
  // leftovers are gone.
  EXPECT_EQ(namesIn(folder.path()).size(), 2u);  // the file and the live save's temporary

  live.kill();
  ASSERT_TRUE(prefs.save(path));
  // Once the live save is killed, the next save removes its temporary too.
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"Preferences"});
}

}  // namespace
