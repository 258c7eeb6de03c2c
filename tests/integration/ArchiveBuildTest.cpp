// The archive build on real font files: what the record, the zip inside it, the workspace, the
// progress display and the alerts hold afterwards, on the main road and on each failure.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "AIUnicodeString.h"
#include "ATEText.h"
#include "AIFont.h"
#include "AIUser.h"
#include "ArchiveFixture.h"
#include "ChildProcess.h"
#include "FaultyCopy.h"
#include "FileOpenWatch.h"

namespace typecove_test {
namespace {

namespace fs = std::filesystem;
using aihost::EntryType;
using aihost::EntryValue;
using aihost::TextRunSpec;

// Four DejaVu faces over two frames; DejaVu Sans is used in both.
const std::vector<std::vector<TextRunSpec>> kSampleFrames = {
    {{"DejaVu Sans", "Typecove "}, {"DejaVu Sans Bold", "keeps "}, {"DejaVu Serif", "fonts"}},
    {{"DejaVu Sans Mono", "with "}, {"DejaVu Sans", "the document"}},
};

// Makes the host's trash unusable: nothing can be moved to it any more.
void blockTrash(aihost::Host& host) {
  fs::remove_all(host.dataFolder() + "/Trash");
  writeBytes(host.dataFolder() + "/Trash", "not a folder");
}

class ArchiveBuild : public ArchiveTest {
 protected:
  // A small file standing in for a font file, with contents of its own.
  std::string fontFile(const std::string& relativePath, const std::string& contents) {
    const std::string path = docs_.file(relativePath);
    fs::create_directories(fs::path(path).parent_path());
    writeBytes(path, contents);
    return path;
  }

  bool workspaceLeft() { return fs::exists(userFolder() + "m31c_tmp") || fs::exists(userFolder() + "m31c_tmp.zip"); }

  void blockTrash() { typecove_test::blockTrash(host()); }
};

TEST_F(ArchiveBuild, SavedDocumentCarriesTheFontsAndExtractsToTheSameZip) {
  startHost();
  const std::string path = savedDocument("Poster.ai", kSampleFrames);
  gGlobals.automaticMode = true;
  documents().saveDocument();  // the archive is rewritten before the host writes the file

  auto entries = recordEntries();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0], EntryValue::makeBoolean(false));
  EXPECT_EQ(entries[1], EntryValue::makeString(""));
  EXPECT_EQ(entries[2].type, EntryType::Binary);
  EXPECT_EQ(entries[3], EntryValue::makeUnicodeString(
                            "Contains fonts:\nDejaVu Sans\nDejaVu Sans Bold\nDejaVu Sans Mono\nDejaVu Serif"));
  EXPECT_EQ(entries[4], EntryValue::makeString(kMachineId));
  EXPECT_TRUE(gPlugin->archiveFromThisComputer);
  EXPECT_EQ(gPlugin->archivedIndicator.tooltip(), entries[3].bytes);

  // Each font file once, deflated, whole.
  std::vector<ZipEntry> zip;
  ASSERT_TRUE(readZip(entries[2].bytes, zip));
  ASSERT_EQ(namesOf(zip), (std::vector<std::string>{"DejaVuSans-Bold.ttf", "DejaVuSans.ttf", "DejaVuSansMono.ttf",
                                                    "DejaVuSerif.ttf"}));
  for (const ZipEntry& entry : zip) {
    EXPECT_EQ(entry.method, ZIP_CM_DEFLATE) << entry.name;
    EXPECT_TRUE(entry.contents == readBytes(dejaVu(entry.name))) << entry.name;
  }

  // One progress display, a step per frame; the workspace is gone again.
  const auto& progress = documents().progressShown();
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_EQ(progress[0].text, "Copying Font Files...");
  EXPECT_EQ(progress[0].values, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {1, 2}}));
  EXPECT_TRUE(progress[0].closed);
  EXPECT_FALSE(workspaceLeft());
  EXPECT_TRUE(alertTexts().empty());

  // Saved, reopened elsewhere in the session and extracted: the same bytes beside the document.
  documents().closeDocument();
  documents().openDocument(path);
  EXPECT_EQ(recordEntries(), entries);
  ASSERT_TRUE(chooseExtract());
  EXPECT_EQ(alertTexts(), std::vector<std::string>{std::string(kSavedAlertHead) + "Poster_fonts.zip"});
  const std::string extracted = docs_.file("Poster_fonts.zip");
  EXPECT_TRUE(readBytes(extracted) == entries[2].bytes);

  // Any unzip tool reads it.
  std::string listing;
  ASSERT_TRUE(runCommand("unzip -Z1 " + shellQuoted(extracted), listing));
  EXPECT_EQ(listing, "DejaVuSans-Bold.ttf\nDejaVuSans.ttf\nDejaVuSansMono.ttf\nDejaVuSerif.ttf\n");
  std::string test;
  EXPECT_TRUE(runCommand("unzip -tq " + shellQuoted(extracted), test)) << test;
}

TEST_F(ArchiveBuild, UpdatingAgainRefillsTheSameRecord) {
  startHost();
  newDocument(kSampleFrames);
  updateArchive();
  const auto first = recordEntries();
  gGlobals.requirePassword = true;
  gPlugin->passwordField.setText("secret");
  updateArchive();

  const auto second = recordEntries();
  ASSERT_EQ(second.size(), 5u);
  EXPECT_EQ(second[0], EntryValue::makeBoolean(true));
  EXPECT_EQ(second[1], EntryValue::makeString("secret"));
  EXPECT_EQ(second[3], first[3]);
  EXPECT_TRUE(documents().modified());
}

TEST_F(ArchiveBuild, FontsWithoutUsableFilesAreLeftOutAndInactiveOnesNamedOnce) {
  startHost();
  newDocument({});
  documents().defineFont("Ghost", {docs_.file("missing.ttf")});
  documents().defineFont("Sleepy", {fontFile("Sleepy.ttf", "sleepy regular")});
  documents().defineFont("Sleepy Black", {fontFile("SleepyBlack.ttf", "sleepy black")}, false);
  documents().addTextFrame({{"DejaVu Sans", "a"}, {"Nowhere Sans", "b"}, {"Ghost", "c"}, {"Sleepy Black", "d"}});
  documents().addTextFrame({{"Sleepy", "e"}, {"Sleepy Black", "f"}});
  updateArchive();

  const auto entries = recordEntries();
  ASSERT_EQ(entries.size(), 5u);
  // The inactive font's file is zipped all the same; the font is named in the alert, not in the list.
  EXPECT_EQ(namesOf(embeddedZip()), (std::vector<std::string>{"DejaVuSans.ttf", "Sleepy.ttf", "SleepyBlack.ttf"}));
  EXPECT_EQ(entries[3], EntryValue::makeUnicodeString("Contains fonts:\nDejaVu Sans\nSleepy"));
  ASSERT_EQ(host().alerts().shown().size(), 1u);
  EXPECT_EQ(host().alerts().shown()[0].kind, "error");
  EXPECT_EQ(host().alerts().shown()[0].text, std::string(kNotActivatedHead) + "Sleepy Black\n");
}

TEST_F(ArchiveBuild, TextWithoutFontFilesEmbedsAnEmptyZip) {
  startHost();
  newDocument({{{"Nowhere Sans", "no files"}}});
  updateArchive();

  const auto entries = recordEntries();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_TRUE(embeddedZip().empty());
  EXPECT_EQ(entries[3], EntryValue::makeUnicodeString("Contains fonts:"));
  EXPECT_EQ(gPlugin->archivedIndicator.tooltip(), kNoFontsTooltip);
  EXPECT_TRUE(alertTexts().empty());
}

TEST_F(ArchiveBuild, DocumentWithoutTextKeepsTheSettingsOnly) {
  startHost();
  newDocument({});
  gPlugin->archivedIndicator.setTooltip("Contains fonts:\nEarlier");
  updateArchive();

  EXPECT_EQ(recordEntries(), (std::vector<EntryValue>{EntryValue::makeBoolean(false), EntryValue::makeString("")}));
  EXPECT_FALSE(gPlugin->archiveFromThisComputer);
  EXPECT_EQ(gPlugin->archivedIndicator.tooltip(), kNoFontsTooltip);
  EXPECT_TRUE(documents().progressShown().empty());
  EXPECT_TRUE(documents().modified());
}

TEST_F(ArchiveBuild, AtMostAHundredFilesAreZippedInPathOrder) {
  startHost();
  newDocument({});
  std::vector<std::string> early;
  std::vector<std::string> late;
  for (int i = 0; i < 100; ++i) {
    early.push_back(fontFile("many/a" + std::to_string(1000 + i) + ".ttf", "a" + std::to_string(i)));
  }
  for (int i = 0; i < 5; ++i) {
    late.push_back(fontFile("many/z" + std::to_string(1000 + i) + ".ttf", "z" + std::to_string(i)));
  }
  documents().defineFont("Late Face", late);
  documents().defineFont("Early Face", early);
  documents().addTextFrame({{"Late Face", "z"}, {"Early Face", "a"}});
  updateArchive();

  const auto entries = recordEntries();
  ASSERT_EQ(entries.size(), 5u);
  const auto zip = embeddedZip();
  ASSERT_EQ(zip.size(), 100u);
  EXPECT_EQ(zip.front().name, "a1000.ttf");
  EXPECT_EQ(zip.back().name, "a1099.ttf");
  EXPECT_EQ(zip.back().contents, "a99");
  // The fonts whose files were left out are still listed.
  EXPECT_EQ(entries[3], EntryValue::makeUnicodeString("Contains fonts:\nEarly Face\nLate Face"));
}

// Two fonts whose files share a name copy to one destination and the file copied last wins; a source
// is copied again only when another one was copied over it, never once per run.
TEST_F(ArchiveBuild, FilesOfTheSameNameGiveOneEntryTheLastCopiedWins) {
  struct Case {
    const char* what;
    std::vector<std::vector<TextRunSpec>> frames;
    std::string zipped;
    int firstCopies;
    int secondCopies;
  };
  const std::vector<Case> cases = {
      {"first, then second", {{{"First Face", "1"}, {"Second Face", "2"}}}, "second", 1, 1},
      {"first, second, first again", {{{"First Face", "1"}, {"Second Face", "2"}}, {{"First Face", "3"}}}, "first", 2,
       1},
      {"each used by many runs in turn",
       {{{"First Face", "1"}, {"Other Face", "x"}, {"First Face", "2"}, {"Other Face", "y"}},
        {{"First Face", "3"}, {"Other Face", "z"}},
        {{"Second Face", "4"}, {"Other Face", "w"}, {"Second Face", "5"}}},
       "second", 1, 1},
  };
  const std::string first = fontFile("one/Same.ttf", "first");
  const std::string second = fontFile("two/Same.ttf", "second");
  const std::string other = fontFile("three/Other.ttf", "other");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    startHost();
    newDocument({});
    documents().defineFont("First Face", {first});
    documents().defineFont("Second Face", {second});
    documents().defineFont("Other Face", {other});
    for (const auto& runs : test.frames) documents().addTextFrame(runs);
    FileOpenWatch firstFolder(docs_.file("one"));
    FileOpenWatch secondFolder(docs_.file("two"));
    FileOpenWatch otherFolder(docs_.file("three"));
    updateArchive();

    const std::map<std::string, int> firstOpens = firstFolder.opens();
    const std::map<std::string, int> secondOpens = secondFolder.opens();
    EXPECT_EQ(firstOpens.count("Same.ttf") ? firstOpens.at("Same.ttf") : 0, test.firstCopies);
    EXPECT_EQ(secondOpens.count("Same.ttf") ? secondOpens.at("Same.ttf") : 0, test.secondCopies);
    const std::map<std::string, int> otherOpens = otherFolder.opens();
    EXPECT_LE(otherOpens.count("Other.ttf") ? otherOpens.at("Other.ttf") : 0, 1);
    const auto zip = embeddedZip();
    std::vector<std::string> names = namesOf(zip);
    const auto same = std::find(names.begin(), names.end(), "Same.ttf");
    ASSERT_NE(same, names.end());
    EXPECT_EQ(std::count(names.begin(), names.end(), "Same.ttf"), 1);
    EXPECT_EQ(zip[same - names.begin()].contents, test.zipped);
    const std::string list = recordEntries()[3].bytes;
    EXPECT_NE(list.find("\nFirst Face"), std::string::npos);
    EXPECT_NE(list.find("\nSecond Face"), std::string::npos);
    EXPECT_EQ(documents().progressShown().back().values.size(), test.frames.size());
  }
}

// The second of two same-named files fails part way: the zip holds the first whole, not a cut file.
TEST_F(ArchiveBuild, SameNamedFileWhoseCopyFailsLeavesTheEarlierCopyWhole) {
  const std::string first = fontFile("one/Same.ttf", "the first face, whole");
  const std::string second = fontFile("two/Same.ttf", std::string(100000, 's'));
  startHost();
  newDocument({});
  documents().defineFont("First Face", {first});
  documents().defineFont("Second Face", {second});
  documents().addTextFrame({{"First Face", "1"}, {"Second Face", "2"}});
  // The kernel cannot copy that source, and its reads fail after the first 4096 bytes.
  ASSERT_TRUE(FaultyCopy::install({0, EXDEV, 4096, second}));
  updateArchive();
  FaultyCopy::remove();

  const auto zip = embeddedZip();
  ASSERT_EQ(namesOf(zip), std::vector<std::string>{"Same.ttf"});
  EXPECT_EQ(zip[0].contents, "the first face, whole");
  EXPECT_EQ(recordEntries()[3], EntryValue::makeUnicodeString("Contains fonts:\nFirst Face"));
  EXPECT_EQ(recordEntries().size(), 5u);
  EXPECT_TRUE(alertTexts().empty());
}

// Opening a FIFO to read waits for a writer, for ever: the build runs in a child with a bound, so a
// regression fails instead of hanging.
TEST_F(ArchiveBuild, FontFileThatIsAFifoIsPassedOverAtOnce) {
  const std::string pipe = docs_.file("Pipe.ttf");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  startHost();
  newDocument({});
  documents().defineFont("Pipe Face", {pipe});
  documents().addTextFrame({{"Pipe Face", "a"}, {"DejaVu Sans", "b"}});
  const std::optional<int> status = runInChild([this] {
    updateArchive();
    if (recordEntries().size() != 5u) return 1;
    if (namesOf(embeddedZip()) != std::vector<std::string>{"DejaVuSans.ttf"}) return 2;
    return recordEntries()[3] == EntryValue::makeUnicodeString("Contains fonts:\nDejaVu Sans") ? kChildPassed : 3;
  });
  EXPECT_EQ(status, std::optional<int>(kChildPassed)) << "none: the build hung";
}

TEST_F(ArchiveBuild, NonAsciiFoldersAndNamesAreArchivedAndExtracted) {
  TempFolder base;
  const std::string home = base.file("Bücher Дом");
  fs::create_directories(home);
  startHost({}, home);
  newDocument({});
  documents().defineFont("Schrift Ü", {fontFile("Schriftarten ü/Schrift-ü.ttf", "ü font")});
  documents().addTextFrame({{"Schrift Ü", "Grüße"}, {"DejaVu Serif", "и"}});
  fs::create_directories(docs_.file("Plakate é"));
  documents().saveDocumentAs(docs_.file("Plakate é/Plakat-é.ai"));
  updateArchive();

  EXPECT_EQ(namesOf(embeddedZip()), (std::vector<std::string>{"DejaVuSerif.ttf", "Schrift-ü.ttf"}));
  EXPECT_FALSE(workspaceLeft());
  ASSERT_TRUE(chooseExtract());
  EXPECT_EQ(alertTexts(), std::vector<std::string>{std::string(kSavedAlertHead) + "Plakat-é_fonts.zip"});
  EXPECT_TRUE(readBytes(docs_.file("Plakate é/Plakat-é_fonts.zip")) == recordEntries()[2].bytes);
}

TEST_F(ArchiveBuild, WorkspaceLeftOverGoesToTheTrashFirst) {
  startHost();
  fs::create_directories(userFolder() + "m31c_tmp");
  writeBytes(userFolder() + "m31c_tmp/Stale.ttf", "left by a failed build");
  writeBytes(userFolder() + "m31c_tmp.zip", "a broken zip");
  newDocument({{{"DejaVu Sans", "fresh"}}});
  updateArchive();

  EXPECT_EQ(recordEntries().size(), 5u);
  EXPECT_EQ(namesOf(embeddedZip()), std::vector<std::string>{"DejaVuSans.ttf"});
  EXPECT_EQ(readBytes(trashFolder() + "m31c_tmp/Stale.ttf"), "left by a failed build");
  EXPECT_FALSE(workspaceLeft());
}

TEST_F(ArchiveBuild, ZipThatCannotBeCreatedLeavesTheSettingsAndTheWorkspace) {
  startHost();
  blockTrash();
  fs::create_directories(userFolder() + "m31c_tmp.zip/taken");
  newDocument({});
  documents().defineFont("Sleepy Black", {fontFile("SleepyBlack.ttf", "sleepy black")}, false);
  documents().addTextFrame({{"DejaVu Sans", "a"}, {"Sleepy Black", "b"}});
  updateArchive();

  EXPECT_EQ(recordEntries(), (std::vector<EntryValue>{EntryValue::makeBoolean(false), EntryValue::makeString("")}));
  EXPECT_EQ(alertTexts(), std::vector<std::string>{"Typecove could not create the font zip archive"});
  EXPECT_TRUE(fs::exists(userFolder() + "m31c_tmp/DejaVuSans.ttf"));
  EXPECT_FALSE(gPlugin->archiveFromThisComputer);
  ASSERT_EQ(documents().progressShown().size(), 1u);
  EXPECT_TRUE(documents().progressShown()[0].closed);
}

TEST_F(ArchiveBuild, WorkspaceThatCannotBeMadeIsReported) {
  startHost();
  blockTrash();
  fs::create_directories(userFolder() + "m31c_tmp");
  newDocument({{{"DejaVu Sans", "a"}}});
  updateArchive();

  EXPECT_EQ(recordEntries().size(), 2u);
  EXPECT_EQ(alertTexts(),
            std::vector<std::string>{"Please report bug 868: Cannot create workspace to gather font files"});
  ASSERT_EQ(documents().progressShown().size(), 1u);
  EXPECT_TRUE(documents().progressShown()[0].closed);
  EXPECT_TRUE(documents().progressShown()[0].values.empty());
}

// ---- links at the workspace's and the zip's paths ----

struct LinkCase {
  const char* name;
  const char* linkName;  // in the host's user folder
  // What the link points to, made in an outside folder; returns the target's path.
  std::string (*makeTarget)(const std::string& outside);
};

void PrintTo(const LinkCase& test, std::ostream* out) { *out << test.name; }

std::string missingTarget(const std::string& outside) { return outside + "/missing"; }
std::string folderTarget(const std::string& outside) {
  fs::create_directories(outside + "/folder");
  return outside + "/folder";
}
std::string fileTarget(const std::string& outside) {
  writeBytes(outside + "/file", "someone's file");
  return outside + "/file";
}

// Every path under folder, a file's with its contents, sorted.
std::vector<std::string> treeOf(const std::string& folder) {
  std::vector<std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string line = fs::relative(entry.path(), folder).string();
    if (entry.is_regular_file()) line += ": " + readBytes(entry.path().string());
    tree.push_back(line);
  }
  std::sort(tree.begin(), tree.end());
  return tree;
}

class LinkInTheWay : public ArchiveBuild, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkInTheWay, GoesToTheTrashItselfAndNothingIsWrittenThroughIt) {
  startHost();
  TempFolder outside;
  const std::string target = GetParam().makeTarget(outside.path());
  const std::string link = userFolder() + GetParam().linkName;
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const std::vector<std::string> before = treeOf(outside.path());
  newDocument({{{"DejaVu Sans", "a"}}});
  updateArchive();

  EXPECT_EQ(recordEntries().size(), 5u);
  EXPECT_EQ(namesOf(embeddedZip()), std::vector<std::string>{"DejaVuSans.ttf"});
  EXPECT_TRUE(alertTexts().empty());
  EXPECT_EQ(treeOf(outside.path()), before);
  EXPECT_FALSE(workspaceLeft());
  const std::string trashed = trashFolder() + GetParam().linkName;
  ASSERT_TRUE(fs::is_symlink(trashed));
  EXPECT_EQ(fs::read_symlink(trashed), target);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkInTheWay,
                         ::testing::Values(LinkCase{"DanglingWorkspace", "m31c_tmp", &missingTarget},
                                           LinkCase{"WorkspaceToAnOutsideFolder", "m31c_tmp", &folderTarget},
                                           LinkCase{"DanglingZip", "m31c_tmp.zip", &missingTarget},
                                           LinkCase{"ZipToAnOutsideFile", "m31c_tmp.zip", &fileTarget},
                                           LinkCase{"ZipToAnOutsideFolder", "m31c_tmp.zip", &folderTarget}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// ---- the zip changed under the build between writing and reading it back ----

// The host's User suite, with the progress display's end turned into a moment to spoil the zip.
struct ZipSpoiler {
  static const AIUserSuite* real;
  static AIUserSuite watched;
  static std::function<void()> spoil;

  static AIErr closeProgress() {
    if (spoil) spoil();
    return real->CloseProgress();
  }
  static void install(aihost::Host& host, std::function<void()> action) {
    const void* table = nullptr;
    ASSERT_EQ(host.suites().acquire(kAIUserSuite, kAIUserSuiteVersion, &table), kSPNoError);
    host.suites().release(kAIUserSuite, kAIUserSuiteVersion);
    real = static_cast<const AIUserSuite*>(table);
    watched = *real;
    watched.CloseProgress = &closeProgress;
    spoil = std::move(action);
    host.suites().add(kAIUserSuite, kAIUserSuiteVersion, &watched);
  }
};
const AIUserSuite* ZipSpoiler::real = nullptr;
AIUserSuite ZipSpoiler::watched = {};
std::function<void()> ZipSpoiler::spoil;

struct SpoiledZipCase {
  const char* name;
  // Leaves something at the zip's path that must not be embedded.
  void (*spoil)(const std::string& zipPath);
};

void PrintTo(const SpoiledZipCase& test, std::ostream* out) { *out << test.name; }

class SpoiledZip : public ArchiveBuild, public ::testing::WithParamInterface<SpoiledZipCase> {
 protected:
  void TearDown() override {
    ArchiveBuild::TearDown();
    ZipSpoiler::spoil = nullptr;
  }
};

TEST_P(SpoiledZip, IsNeverEmbedded) {
  std::string zipPath;
  startHost([&](aihost::Host& host) {
    ZipSpoiler::install(host, [&zipPath]() {
      if (!zipPath.empty()) GetParam().spoil(zipPath);
    });
  });
  zipPath = userFolder() + "m31c_tmp.zip";
  newDocument({{{"DejaVu Sans", "a"}}});
  updateArchive();

  EXPECT_EQ(recordEntries().size(), 2u);
  EXPECT_EQ(alertTexts(), std::vector<std::string>{"Typecove could not embed the font archive"});
  EXPECT_FALSE(gPlugin->archiveFromThisComputer);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpoiledZip,
    ::testing::Values(SpoiledZipCase{"ReachingTwoGigabytes",
                                     [](const std::string& zipPath) {
                                       // Sparse: the size without the disk space.
                                       ASSERT_EQ(::truncate(zipPath.c_str(), int64_t(1) << 31), 0);
                                     }},
                      SpoiledZipCase{"NotReadable",
                                     [](const std::string& zipPath) {
                                       fs::remove(zipPath);
                                       fs::create_directories(zipPath);
                                     }}),
    [](const ::testing::TestParamInfo<SpoiledZipCase>& info) { return std::string(info.param.name); });

// ---- the text engine or the host's strings fail in the middle of a build ----

struct HostFailure {
  static const ATETextSuite* realText;
  static ATETextSuite text;
  static const AIUnicodeStringSuite* realStrings;
  static AIUnicodeStringSuite strings;

  static const AIFontSuite* realFonts;
  static AIFontSuite fonts;

  static AIErr failingGetRun(ATETextRangeRef, int32_t, ATETextRangeRef*) { return kSPBadParameterError; }
  // Hands out the key and reports a failure all the same.
  static AIErr complainingFontKey(ATEFontRef font, AIFontKey* key) {
    realFonts->FontFromATEFont(font, key);
    return kAINotFoundError;
  }
  static AIErr failingCompare(AIUnicodeStringRef, AIUnicodeStringRef, int32_t*) { return kSPBadParameterError; }

  template <class Suite>
  static const Suite* realTable(aihost::Host& host, const char* name, int32_t version) {
    const void* table = nullptr;
    EXPECT_EQ(host.suites().acquire(name, version, &table), kSPNoError);
    host.suites().release(name, version);
    return static_cast<const Suite*>(table);
  }
  static void breakTextEngine(aihost::Host& host) {
    realText = realTable<ATETextSuite>(host, kATETextSuite, kATETextSuiteVersion);
    text = *realText;
    text.GetRun = &failingGetRun;
    host.suites().add(kATETextSuite, kATETextSuiteVersion, &text);
  }
  static void complainAboutFontKeys(aihost::Host& host) {
    realFonts = realTable<AIFontSuite>(host, kAIFontSuite, kAIFontSuiteVersion);
    fonts = *realFonts;
    fonts.FontFromATEFont = &complainingFontKey;
    host.suites().add(kAIFontSuite, kAIFontSuiteVersion, &fonts);
  }
  static void breakStringComparison(aihost::Host& host) {
    realStrings = realTable<AIUnicodeStringSuite>(host, kAIUnicodeStringSuite, kAIUnicodeStringSuiteVersion);
    strings = *realStrings;
    strings.Compare = &failingCompare;
    host.suites().add(kAIUnicodeStringSuite, kAIUnicodeStringSuiteVersion, &strings);
  }
};
const ATETextSuite* HostFailure::realText = nullptr;
ATETextSuite HostFailure::text = {};
const AIFontSuite* HostFailure::realFonts = nullptr;
AIFontSuite HostFailure::fonts = {};
const AIUnicodeStringSuite* HostFailure::realStrings = nullptr;
AIUnicodeStringSuite HostFailure::strings = {};

struct FailureCase {
  const char* name;
  void (*breakHost)(aihost::Host& host);
  size_t entriesLeft;  // what the record holds when the exception ends the update
};

void PrintTo(const FailureCase& test, std::ostream* out) { *out << test.name; }

class FailingHost : public ArchiveBuild, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailingHost, EndsTheUpdateAndTheSaveGoesOn) {
  startHost(GetParam().breakHost);
  const std::string path = savedDocument("Poster.ai", kSampleFrames);
  gGlobals.automaticMode = true;
  documents().saveDocument();

  EXPECT_EQ(recordEntries().size(), GetParam().entriesLeft);
  EXPECT_FALSE(gPlugin->archiveFromThisComputer);
  EXPECT_TRUE(alertTexts().empty());
  ASSERT_EQ(documents().progressShown().size(), 1u);
  EXPECT_TRUE(documents().progressShown()[0].closed);
  // The host wrote the document all the same, with the record as the failure left it.
  EXPECT_FALSE(documents().modified());
  documents().closeDocument();
  documents().openDocument(path);
  EXPECT_EQ(recordEntries().size(), GetParam().entriesLeft);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailingHost,
                         ::testing::Values(FailureCase{"TextEngine", &HostFailure::breakTextEngine, 2},
                                           FailureCase{"UnicodeStrings", &HostFailure::breakStringComparison, 3}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- a rebuild that does not complete keeps the archive the document had ----

// The host's Array suite, refusing once the append that would add the entry at refusedIndex. The
// refused entry is taken all the same, as the host's own append does on a failure.
struct AppendRefuser {
  static const AIArraySuite* real;
  static const AIEntrySuite* entries;
  static AIArraySuite watched;
  static int32_t refusedIndex;  // -1: none

  static AIErr appendEntry(AIArrayRef array, AIEntryRef entry) {
    if (refusedIndex >= 0 && real->Size(array) == refusedIndex) {
      refusedIndex = -1;
      entries->Release(entry);
      return kSPOutOfMemoryError;
    }
    return real->AppendEntry(array, entry);
  }
  static void install(aihost::Host& host) {
    real = HostFailure::realTable<AIArraySuite>(host, kAIArraySuite, kAIArraySuiteVersion);
    entries = HostFailure::realTable<AIEntrySuite>(host, kAIEntrySuite, kAIEntrySuiteVersion);
    watched = *real;
    watched.AppendEntry = &appendEntry;
    refusedIndex = -1;
    host.suites().add(kAIArraySuite, kAIArraySuiteVersion, &watched);
  }
};
const AIArraySuite* AppendRefuser::real = nullptr;
const AIEntrySuite* AppendRefuser::entries = nullptr;
AIArraySuite AppendRefuser::watched = {};
int32_t AppendRefuser::refusedIndex = -1;

struct RebuildFault {
  const char* name;
  // Before the host starts: suites replaced for the plug-in; may be null.
  void (*prepare)(aihost::Host& host);
  // Once the document stands: the fault set off for the next rebuild; may be null.
  void (*arm)(aihost::Host& host);
  std::vector<std::string> alerts;
  // What a rebuild of a document that had no archive leaves in the record.
  size_t entriesWithoutArchive;
};

void PrintTo(const RebuildFault& test, std::ostream* out) { *out << test.name; }

void prepareSpoiler(aihost::Host& host) { ZipSpoiler::install(host, nullptr); }
void refuseAppendAt(int32_t index) { AppendRefuser::refusedIndex = index; }

const RebuildFault kRebuildFaults[] = {
    {"WorkspaceBlocked", nullptr,
     [](aihost::Host& host) {
       blockTrash(host);
       fs::create_directories(host.runtime().userFolder() + "m31c_tmp");
     },
     {"Please report bug 868: Cannot create workspace to gather font files"}, 2},
    {"ZipWriterFails", nullptr,
     [](aihost::Host& host) {
       blockTrash(host);
       fs::create_directories(host.runtime().userFolder() + "m31c_tmp.zip/taken");
     },
     {"Typecove could not create the font zip archive"}, 2},
    {"ZipNotReadBack", &prepareSpoiler,
     [](aihost::Host& host) {
       const std::string zipPath = host.runtime().userFolder() + "m31c_tmp.zip";
       ZipSpoiler::spoil = [zipPath]() {
         fs::remove(zipPath);
         fs::create_directories(zipPath);
       };
     },
     {"Typecove could not embed the font archive"}, 2},
    {"PasswordNotAppended", &AppendRefuser::install, [](aihost::Host&) { refuseAppendAt(1); }, {}, 1},
    {"ZipNotAppended", &AppendRefuser::install, [](aihost::Host&) { refuseAppendAt(2); },
     {"Typecove could not embed the font archive"}, 2},
    {"FontListNotAppended", &AppendRefuser::install, [](aihost::Host&) { refuseAppendAt(3); }, {}, 3},
    {"TextEngineThrows", &HostFailure::breakTextEngine, nullptr, {}, 2},
    {"UnicodeStringsThrow", &HostFailure::breakStringComparison, nullptr, {}, 3},
};

class FailedRebuild : public ArchiveBuild, public ::testing::WithParamInterface<RebuildFault> {
 protected:
  void TearDown() override {
    ArchiveBuild::TearDown();
    ZipSpoiler::spoil = nullptr;
    AppendRefuser::refusedIndex = -1;
  }

  // A saved document of the sample text whose record is given, loaded as a document switch loads it;
  // then the fault is armed and automatic archiving switched on. Returns the document's path.
  std::string documentWithRecord(const std::vector<EntryValue>& stored) {
    startHost(GetParam().prepare);
    const std::string path = savedDocument("Poster.ai", kSampleFrames);
    documents().setDictionaryEntry(kRecordKey, recordOf(stored));
    documents().saveDocument();
    gPlugin->loadArchiveSettings();
    gGlobals.requirePassword = false;
    gPlugin->passwordField.setText("");
    if (GetParam().arm) GetParam().arm(host());
    gGlobals.automaticMode = true;
    return path;
  }
};

TEST_P(FailedRebuild, KeepsTheArchiveTheDocumentHadAndTheSaveWritesIt) {
  const std::vector<EntryValue> archive = {
      EntryValue::makeBoolean(true), EntryValue::makeString("old secret"),
      EntryValue::makeBinary(zipOf({{"Old.ttf", "old font"}})), EntryValue::makeUnicodeString("Contains fonts:\nOld Face"),
      EntryValue::makeString("another computer")};
  const std::string path = documentWithRecord(archive);
  ASSERT_EQ(gPlugin->archivedIndicator.tooltip(), "Contains fonts:\nOld Face");
  ASSERT_FALSE(gPlugin->archiveFromThisComputer);
  documents().saveDocument();

  EXPECT_EQ(recordEntries(), archive);
  EXPECT_EQ(alertTexts(), GetParam().alerts);
  EXPECT_FALSE(gPlugin->archiveFromThisComputer);
  EXPECT_EQ(gPlugin->archivedIndicator.tooltip(), "Contains fonts:\nOld Face");
  host().menus().update();
  aihost::MenuItemView extract;
  ASSERT_TRUE(host().menus().findItem(kExtractItem, extract));
  EXPECT_TRUE(extract.enabled);

  EXPECT_FALSE(documents().modified());
  documents().closeDocument();
  documents().openDocument(path);
  EXPECT_EQ(recordEntries(), archive);
}

TEST_P(FailedRebuild, LeavesADocumentWithoutArchiveAsTheRewriteLeftIt) {
  documentWithRecord({EntryValue::makeBoolean(true), EntryValue::makeString("old secret")});
  documents().saveDocument();

  const auto entries = recordEntries();
  EXPECT_EQ(entries.size(), GetParam().entriesWithoutArchive);
  // The settings written by this rewrite, not the old ones.
  const std::vector<EntryValue> settings = {EntryValue::makeBoolean(false), EntryValue::makeString("")};
  const size_t written = std::min(entries.size(), settings.size());
  EXPECT_EQ(std::vector<EntryValue>(entries.begin(), entries.begin() + written),
            std::vector<EntryValue>(settings.begin(), settings.begin() + written));
  EXPECT_EQ(alertTexts(), GetParam().alerts);
  EXPECT_FALSE(gPlugin->archiveFromThisComputer);
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedRebuild, ::testing::ValuesIn(kRebuildFaults),
                         [](const ::testing::TestParamInfo<RebuildFault>& info) {
                           return std::string(info.param.name);
                         });

// The characters' fonts then come back empty; the text engine's key still names the font.
TEST_F(ArchiveBuild, FontKeyHandedOutWithAFailureCodeStillCounts) {
  startHost(&HostFailure::complainAboutFontKeys);
  newDocument({{{"DejaVu Sans", "a"}}});
  updateArchive();

  EXPECT_EQ(namesOf(embeddedZip()), std::vector<std::string>{"DejaVuSans.ttf"});
  EXPECT_EQ(recordEntries()[3], EntryValue::makeUnicodeString("Contains fonts:\nDejaVu Sans"));
}

}  // namespace
}  // namespace typecove_test
