// The archive build on real font files: what the record, the zip inside it, the workspace, the
// progress display and the alerts hold afterwards, on the main road and on each failure.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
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
#include "ZipWriterTesting.h"
#include "aihost/Clock.h"
#include "aihost/MainJobs.h"
#include "aihost/Transcript.h"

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
  // A new document's folder is the working folder: the font files made in docs_ are its own.
  void SetUp() override {
    workingFolder_ = fs::current_path();
    fs::current_path(docs_.path());
  }
  void TearDown() override {
    ArchiveTest::TearDown();
    fs::current_path(workingFolder_);
  }

  // A small file standing in for a font file, with contents of its own, in the documents folder.
  std::string fontFile(const std::string& relativePath, const std::string& contents) {
    const std::string path = docs_.file(relativePath);
    fs::create_directories(fs::path(path).parent_path());
    writeBytes(path, contents);
    return path;
  }

  bool workspaceLeft() { return fs::exists(userFolder() + "m31c_tmp") || fs::exists(userFolder() + "m31c_tmp.zip"); }

  void blockTrash() { typecove_test::blockTrash(host()); }

  fs::path workingFolder_;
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

// The list names every font of which a file is in the zip; the alert names, once each and in the order
// found, every font none of whose files could be copied: a missing file, no files, not activated.
TEST_F(ArchiveBuild, FontsWithoutCopiedFilesAreNamedOnceAndTheListSaysWhatTheZipHolds) {
  startHost();
  newDocument({});
  documents().defineFont("Ghost", {docs_.file("missing.ttf")});
  documents().defineFont("Sleepy", {fontFile("Sleepy.ttf", "sleepy regular")});
  documents().defineFont("Sleepy Black", {fontFile("SleepyBlack.ttf", "sleepy black")}, false);
  documents().defineFont("Half", {fontFile("HalfRegular.ttf", "half"), docs_.file("HalfItalic.ttf")});
  documents().defineFont("Gone Black", {docs_.file("GoneBlack.ttf")}, false);
  documents().addTextFrame(
      {{"DejaVu Sans", "a"}, {"Nowhere Sans", "b"}, {"Ghost", "c"}, {"Sleepy Black", "d"}, {"Half", "e"}});
  documents().addTextFrame({{"Sleepy", "f"}, {"Sleepy Black", "g"}, {"Gone Black", "h"}, {"Ghost", "i"}});
  documents().addTextFrame({{"Nowhere Sans", "j"}});
  updateArchive();

  const auto entries = recordEntries();
  ASSERT_EQ(entries.size(), 5u);
  // A font not activated whose file was copied is zipped and listed; so is one with a file missing.
  EXPECT_EQ(namesOf(embeddedZip()),
            (std::vector<std::string>{"DejaVuSans.ttf", "HalfRegular.ttf", "Sleepy.ttf", "SleepyBlack.ttf"}));
  EXPECT_EQ(entries[3], EntryValue::makeUnicodeString("Contains fonts:\nDejaVu Sans\nHalf\nSleepy\nSleepy Black"));
  ASSERT_EQ(host().alerts().shown().size(), 1u);
  EXPECT_EQ(host().alerts().shown()[0].kind, "error");
  EXPECT_EQ(host().alerts().shown()[0].text, std::string(kNotActivatedHead) + "Nowhere Sans\nGhost\nGone Black\n");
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
  EXPECT_EQ(alertTexts(), std::vector<std::string>{std::string(kNotActivatedHead) + "Nowhere Sans\n"});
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

TEST_F(ArchiveBuild, EveryCopiedFileIsZippedInPathOrder) {
  startHost();
  newDocument({});
  std::vector<std::string> early;
  std::vector<std::string> late;
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) {
    names.push_back("a" + std::to_string(1000 + i) + ".ttf");
    early.push_back(fontFile("many/" + names.back(), "a" + std::to_string(i)));
  }
  for (int i = 0; i < 5; ++i) {
    names.push_back("z" + std::to_string(1000 + i) + ".ttf");
    late.push_back(fontFile("many/" + names.back(), "z" + std::to_string(i)));
  }
  documents().defineFont("Late Face", late);
  documents().defineFont("Early Face", early);
  documents().addTextFrame({{"Late Face", "z"}, {"Early Face", "a"}});
  updateArchive();

  const auto entries = recordEntries();
  ASSERT_EQ(entries.size(), 5u);
  const auto zip = embeddedZip();
  EXPECT_EQ(namesOf(zip), names);
  ASSERT_EQ(zip.size(), 105u);
  EXPECT_EQ(zip[99].contents, "a99");
  EXPECT_EQ(zip.back().contents, "z4");
  EXPECT_EQ(entries[3], EntryValue::makeUnicodeString("Contains fonts:\nEarly Face\nLate Face"));
}

// Two fonts whose files share a name both keep them: the later source takes the next free name, its
// base name numbered before the extension. Names that do not collide stay as they are, and a source used
// by many runs is copied once.
TEST_F(ArchiveBuild, FilesOfTheSameNameAreAllKeptUnderFreeNames) {
  using Zipped = std::vector<std::pair<std::string, std::string>>;  // name and contents, in the zip's order
  struct Case {
    const char* what;
    std::vector<std::vector<TextRunSpec>> frames;
    Zipped zipped;
  };
  const std::vector<Case> cases = {
      {"first, then second", {{{"First Face", "1"}, {"Second Face", "2"}}}, {{"Same 2.ttf", "second"},
                                                                            {"Same.ttf", "first"}}},
      {"first, second, first again",
       {{{"First Face", "1"}, {"Second Face", "2"}}, {{"First Face", "3"}}},
       {{"Same 2.ttf", "second"}, {"Same.ttf", "first"}}},
      {"each used by many runs in turn",
       {{{"First Face", "1"}, {"Other Face", "x"}, {"First Face", "2"}, {"Other Face", "y"}},
        {{"First Face", "3"}, {"Other Face", "z"}},
        {{"Second Face", "4"}, {"Other Face", "w"}, {"Second Face", "5"}}},
       {{"Other.ttf", "other"}, {"Same 2.ttf", "second"}, {"Same.ttf", "first"}}},
      {"a free name another file already has",
       {{{"First Face", "1"}, {"Numbered Face", "2"}, {"Second Face", "3"}}},
       {{"Same 2.ttf", "numbered"}, {"Same 3.ttf", "second"}, {"Same.ttf", "first"}}},
      {"a free name that is another file's name numbered",
       {{{"First Face", "1"}, {"Second Face", "2"}, {"Numbered Face", "3"}}},
       {{"Same 2 2.ttf", "numbered"}, {"Same 2.ttf", "second"}, {"Same.ttf", "first"}}},
      {"names without an extension", {{{"Bare Face", "1"}, {"Bare Too", "2"}}}, {{"Same", "bare"},
                                                                                 {"Same 2", "bare too"}}},
  };
  const std::string first = fontFile("one/Same.ttf", "first");
  const std::string second = fontFile("two/Same.ttf", "second");
  const std::string numbered = fontFile("four/Same 2.ttf", "numbered");
  const std::string other = fontFile("three/Other.ttf", "other");
  const std::string bare = fontFile("one/Same", "bare");
  const std::string bareToo = fontFile("two/Same", "bare too");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    startHost();
    newDocument({});
    documents().defineFont("First Face", {first});
    documents().defineFont("Second Face", {second});
    documents().defineFont("Numbered Face", {numbered});
    documents().defineFont("Other Face", {other});
    documents().defineFont("Bare Face", {bare});
    documents().defineFont("Bare Too", {bareToo});
    for (const auto& runs : test.frames) documents().addTextFrame(runs);
    FileOpenWatch firstFolder(docs_.file("one"));
    FileOpenWatch secondFolder(docs_.file("two"));
    FileOpenWatch otherFolder(docs_.file("three"));
    updateArchive();

    // Each source read once.
    for (const auto& opens : {firstFolder.opens(), secondFolder.opens(), otherFolder.opens()}) {
      for (const auto& file : opens) EXPECT_EQ(file.second, 1) << file.first;
    }
    Zipped zipped;
    for (const ZipEntry& entry : embeddedZip()) zipped.emplace_back(entry.name, entry.contents);
    EXPECT_EQ(zipped, test.zipped);
    EXPECT_EQ(recordEntries().size(), 5u);
    EXPECT_TRUE(alertTexts().empty());
    EXPECT_EQ(documents().progressShown().back().values.size(), test.frames.size());
  }
}

// Every copied file gets a name of its own that the zip can hold and any system can unpack: names equal
// but for the case of letters, or that the zip cuts at a backslash, are numbered like any same name; a
// numbered name still fits the file system; a control character becomes '_'. Other names stay as they
// are, byte for byte.
TEST_F(ArchiveBuild, EveryCopiedFileGetsAZipNameOfItsOwn) {
  using Zipped = std::vector<std::pair<std::string, std::string>>;  // name and contents, in the zip's order
  const std::string longStem(251, 'a');  // with ".ttf" as long as a file name goes
  std::string accentedStem;             // 251 bytes too: 125 times "é", then "a"
  for (int i = 0; i < 125; ++i) accentedStem += "\xC3\xA9";
  accentedStem += "a";
  std::string accentedCut;  // the numbered name's room ends inside an "é": it goes whole
  for (int i = 0; i < 124; ++i) accentedCut += "\xC3\xA9";
  const struct {
    const char* what;
    std::vector<std::string> files;  // one font each, in the order of the runs
    Zipped zipped;
  } cases[] = {
      {"names equal but for case", {"one/Regular.ttf", "two/regular.TTF", "three/REGULAR.ttf"},
       {{"REGULAR 3.ttf", "three"}, {"Regular.ttf", "one"}, {"regular 2.TTF", "two"}}},
      {"names the zip cuts at a backslash", {"one/x\\F.ttf", "two/y\\F.ttf", "three/f.ttf"},
       {{"F 2.ttf", "two"}, {"F.ttf", "one"}, {"f 3.ttf", "three"}}},
      {"names as long as a file name goes", {"one/" + longStem + ".ttf", "two/" + longStem + ".ttf"},
       {{longStem.substr(0, 249) + " 2.ttf", "two"}, {longStem + ".ttf", "one"}}},
      {"a long name whose room ends inside a character",
       {"one/" + accentedStem + ".ttf", "two/" + accentedStem + ".ttf"},
       {{accentedCut + " 2.ttf", "two"}, {accentedStem + ".ttf", "one"}}},
      {"control characters", {"one/Esc\x1b" "ape.ttf", "two/Tab\there.ttf", "three/Esc_ape.ttf", "four/Del\x7f.ttf"},
       {{"Del_.ttf", "four"}, {"Esc_ape 2.ttf", "three"}, {"Esc_ape.ttf", "one"}, {"Tab_here.ttf", "two"}}},
      {"names the zip would cut to nothing, \".\" or \"..\"", {"one/x\\", "two/y\\.", "three/z\\.."},
       {{"_", "one"}, {"_ 2", "two"}, {"__", "three"}}},
      {"names that need none of this",
       {"one/Regular.ttf", "two/Regular.otf", "three/Schrift-\xC3\xBC.TTF", "four/Mixed Case 2.ttf", "five/a:b.ttf"},
       {{"Mixed Case 2.ttf", "four"}, {"Regular.otf", "two"}, {"Regular.ttf", "one"},
        {"Schrift-\xC3\xBC.TTF", "three"}, {"a:b.ttf", "five"}}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    startHost();
    newDocument({});
    std::vector<TextRunSpec> runs;
    for (const std::string& file : test.files) {
      const std::string folder = file.substr(0, file.find('/'));
      const std::string face = "Face " + folder;
      documents().defineFont(face, {fontFile(file, folder)});
      runs.push_back({face, folder});
    }
    documents().addTextFrame(runs);
    updateArchive();

    EXPECT_EQ(recordEntries().size(), 5u) << "the build failed";
    Zipped zipped;
    for (const ZipEntry& entry : embeddedZip()) zipped.emplace_back(entry.name, entry.contents);
    EXPECT_EQ(zipped, test.zipped);
    EXPECT_TRUE(alertTexts().empty());
  }
}

// The second of two same-named files cannot be read part way: the zip holds the first whole, not a cut
// file, and the font whose file could not be copied is named.
TEST_F(ArchiveBuild, SameNamedFileWhoseSourceFailsIsNamedAndTheEarlierCopyStaysWhole) {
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
  EXPECT_EQ(alertTexts(), std::vector<std::string>{std::string(kNotActivatedHead) + "Second Face\n"});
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
    if (alertTexts() != std::vector<std::string>{std::string(kNotActivatedHead) + "Pipe Face\n"}) return 4;
    return recordEntries()[3] == EntryValue::makeUnicodeString("Contains fonts:\nDejaVu Sans") ? kChildPassed : 3;
  });
  EXPECT_EQ(status, std::optional<int>(kChildPassed)) << "none: the build hung; 4: the font was not named";
}

// A document's own font files lie in its folder, as a document-fonts folder beside it does: a file whose
// real path, links resolved, leaves the folder is not supplied, so its font is named as one whose files
// could not be copied, and the host tells once which file of which font it passed over and why, however
// often builds ask for it.
TEST_F(ArchiveBuild, FontFilesOutsideTheDocumentsFolderArePassedOverAndToldOnce) {
  TempFolder outside;
  writeBytes(outside.file("id_rsa"), "someone's private key");
  fs::create_directories(outside.file("shared"));
  writeBytes(outside.file("shared/Font.ttf"), "a font of another folder");
  writeBytes(docs_.file("notes.txt"), "notes beside the document's folder");
  const std::string folder = docs_.file("Poster");
  const std::string outsideTheFolder = "it lies outside the document's folder \"" + folder + "\"";
  const auto realPathIs = [](const std::string& path) { return " (its real path is \"" + path + "\")"; };
  const struct {
    const char* font;
    std::string file;            // as the document names it, relative to its folder or absolute
    std::function<void()> make;  // puts it there
    std::string why;             // why it is passed over; "" when it is supplied
  } fonts[] = {
      {"Inside", "Inside.ttf", [&] { fontFile("Poster/Inside.ttf", "inside"); }, ""},
      {"Sub", "fonts/Sub.ttf", [&] { fontFile("Poster/fonts/Sub.ttf", "in a subfolder"); }, ""},
      {"Linked In", "fonts/Linked.ttf",
       [&] {
         fontFile("Poster/Elsewhere.ttf", "linked from inside");
         fs::create_symlink("../Elsewhere.ttf", folder + "/fonts/Linked.ttf");
       },
       ""},
      {"Absolute", outside.file("id_rsa"), [] {}, outsideTheFolder},
      {"Dot Dot", "../notes.txt", [] {}, outsideTheFolder},
      {"Linked Out", "fonts/Key.ttf", [&] { fs::create_symlink(outside.file("id_rsa"), folder + "/fonts/Key.ttf"); },
       outsideTheFolder + realPathIs(outside.file("id_rsa"))},
      {"Folder Out", "shared/Font.ttf",
       [&] { fs::create_directory_symlink(outside.file("shared"), folder + "/shared"); },
       outsideTheFolder + realPathIs(outside.file("shared/Font.ttf"))},
      {"Dangling", "fonts/Gone.ttf", [&] { fs::create_symlink(outside.file("gone"), folder + "/fonts/Gone.ttf"); },
       "its real path cannot be resolved: No such file or directory"},
      {"Missing", "fonts/Missing.ttf", [] {}, ""},  // supplied: copying it fails
  };
  fs::create_directories(folder + "/fonts");
  startHost();
  newDocument({});
  documents().saveDocumentAs(folder + "/Poster.ai");
  std::vector<TextRunSpec> runs;
  std::string named;
  for (const auto& font : fonts) {
    font.make();
    documents().defineFont(font.font, {font.file});
    runs.push_back({font.font, "text"});
    if (font.why.empty()) continue;
    named += std::string(font.font) + "\n";
    const std::string file = fs::path(folder + "/" + font.file).lexically_normal().string();
    expectedNotes_.push_back("passed over file \"" + (font.file[0] == '/' ? font.file : file) + "\" of font \"" +
                             font.font + "\": " + font.why);
  }
  // Every font in two frames, and two builds: each file is asked for four times.
  documents().addTextFrame(runs);
  documents().addTextFrame(runs);
  updateArchive();
  updateArchive();

  const auto zip = embeddedZip();
  EXPECT_EQ(namesOf(zip), (std::vector<std::string>{"Inside.ttf", "Linked.ttf", "Sub.ttf"}));
  for (const ZipEntry& entry : zip) EXPECT_EQ(entry.contents.find("someone's"), std::string::npos) << entry.name;
  EXPECT_EQ(recordEntries()[3], EntryValue::makeUnicodeString("Contains fonts:\nInside\nLinked In\nSub"));
  EXPECT_EQ(alertTexts(), (std::vector<std::string>(2, std::string(kNotActivatedHead) + named + "Missing\n")));
  EXPECT_EQ(host().notes(), expectedNotes_);
}

TEST_F(ArchiveBuild, NonAsciiFoldersAndNamesAreArchivedAndExtracted) {
  TempFolder base;
  const std::string home = base.file("Bücher Дом");
  fs::create_directories(home);
  startHost({}, home);
  newDocument({});
  documents().defineFont("Schrift Ü", {fontFile("Plakate é/Schriftarten ü/Schrift-ü.ttf", "ü font")});
  documents().addTextFrame({{"Schrift Ü", "Grüße"}, {"DejaVu Serif", "и"}});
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

// A file size limit cuts the workspace's copies, as a full disk would: the build fails as one whose zip
// cannot be written, and the archive the document had stays byte for byte behind the settings just
// written. The limit is set in a child, which reports what it saw.
TEST_F(ArchiveBuild, WorkspaceCopiesCutBySizeLimitKeepTheArchiveWhole) {
  startHost();
  newDocument(kSampleFrames);
  updateArchive();
  const std::vector<EntryValue> before = recordEntries();
  ASSERT_EQ(before.size(), 5u);
  ASSERT_EQ(namesOf(embeddedZip()).size(), 4u);
  gGlobals.requirePassword = true;
  gPlugin->passwordField.setText("new secret");

  const std::optional<int> status = runInChild([&] {
    const struct rlimit limit = {4096, 4096};
    ::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
    updateArchive();
    const std::vector<EntryValue> expected = {EntryValue::makeBoolean(true), EntryValue::makeString("new secret"),
                                              before[2], before[3], before[4]};
    if (recordEntries() != expected) return 2;
    if (alertTexts() != std::vector<std::string>{"Typecove could not create the font zip archive"}) return 3;
    return documents().progressShown().back().closed ? kChildPassed : 4;
  });
  EXPECT_EQ(status, std::optional<int>(kChildPassed))
      << "1: no limit, 2: the record changed, 3: other alerts, 4: progress left open";
}

// Stops a build once its zip is written and named, just before it takes the zip's name; the build's
// first replace, of the empty zip, goes through.
void stopBeforeTheZipIsRenamed(void (*hook)()) {
  static void (*stop)() = nullptr;
  stop = hook;
  tcove::testing::setZipWrittenHook([] { fileio::testing::setBeforeRenameHook(stop); });
}

// Builds killed while their zip is written, with unnamed and with named temporaries, each stopped
// once its temporary has a name: once a build completes, the host's user folder holds what a build
// never killed leaves there.
TEST_F(ArchiveBuild, BuildsKilledWhileTheZipIsWrittenLeaveNothingOnceOneCompletes) {
  startHost();
  newDocument(kSampleFrames);
  updateArchive();
  const std::vector<std::string> untouched = namesIn(userFolder());
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporaries" : "unnamed temporaries");
    {
      StoppedSave killed;
      ASSERT_TRUE(killed.start([this] { updateArchive(); }, named, &stopBeforeTheZipIsRenamed));
    }
    EXPECT_NE(namesIn(userFolder()), untouched);  // the killed build's temporary, at least

    updateArchive();
    EXPECT_EQ(recordEntries().size(), 5u);
    EXPECT_EQ(namesIn(userFolder()), untouched);
  }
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
  static AIErr withheldFontFile(AIFontKey, int32_t, AIFilePathRef) { return kAINotFoundError; }
  static AIErr activatedFontInfo(AIFontKey font, AIFontInfo* info) {
    const AIErr result = realFonts->GetFontInfo(font, info);
    info->notActivated = 0;
    return result;
  }
  static AIErr countedFontFiles(AIFontKey font, int32_t* count) {
    realFonts->CountFontFiles(font, count);
    return kSPNoError;
  }
  static AIErr nameOnlyWhenActivated(AIFontKey font, AIUnicodeStringRef name, AIBoolean native) {
    AIFontInfo info = {};
    realFonts->GetFontInfo(font, &info);
    return info.notActivated ? kAINotFoundError : realFonts->GetFontDisplayName(font, name, native);
  }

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
  static void withholdFontFiles(aihost::Host& host) {
    realFonts = realTable<AIFontSuite>(host, kAIFontSuite, kAIFontSuiteVersion);
    fonts = *realFonts;
    fonts.GetFontFilePath = &withheldFontFile;
    host.suites().add(kAIFontSuite, kAIFontSuiteVersion, &fonts);
  }
  static void callEveryFontActivated(aihost::Host& host) {
    realFonts = realTable<AIFontSuite>(host, kAIFontSuite, kAIFontSuiteVersion);
    fonts = *realFonts;
    fonts.GetFontInfo = &activatedFontInfo;
    fonts.CountFontFiles = &countedFontFiles;
    host.suites().add(kAIFontSuite, kAIFontSuiteVersion, &fonts);
  }
  static void hideNamesOfFontsNotActivated(aihost::Host& host) {
    realFonts = realTable<AIFontSuite>(host, kAIFontSuite, kAIFontSuiteVersion);
    fonts = *realFonts;
    fonts.GetFontDisplayName = &nameOnlyWhenActivated;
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

// Fonts the host gives no file for are named as fonts that could not be copied, whether it withholds
// their files or has none for a font it calls activated.
TEST_F(ArchiveBuild, FontsTheHostGivesNoFileForAreNamed) {
  struct Case {
    const char* what;
    void (*breakHost)(aihost::Host& host);
    std::vector<std::vector<TextRunSpec>> frames;
    std::vector<std::string> zipped;
    std::string named;
  };
  const Case cases[] = {
      {"files withheld", &HostFailure::withholdFontFiles, kSampleFrames, {},
       "DejaVu Sans\nDejaVu Sans Bold\nDejaVu Serif\nDejaVu Sans Mono\n"},
      {"no files for a font called activated", &HostFailure::callEveryFontActivated,
       {{{"DejaVu Sans", "a"}, {"Nowhere Sans", "b"}}}, {"DejaVuSans.ttf"}, "Nowhere Sans\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    startHost(test.breakHost);
    newDocument(test.frames);
    updateArchive();

    EXPECT_EQ(recordEntries().size(), 5u);
    EXPECT_EQ(namesOf(embeddedZip()), test.zipped);
    EXPECT_EQ(alertTexts(), std::vector<std::string>{std::string(kNotActivatedHead) + test.named});
  }
}

// A font not activated whose files could not be copied is told of by the alert even when the host gives
// no name for it: its header stands alone, or before the names of the others. One whose file was copied,
// or one without files, is not.
TEST_F(ArchiveBuild, FontNotActivatedWithoutANameStillShowsTheAlert) {
  const std::string copied = fontFile("Copied.ttf", "copied");
  const struct {
    const char* what;
    std::vector<TextRunSpec> runs;
    std::vector<std::string> alerts;
  } cases[] = {
      {"its file missing", {{"Gone Black", "a"}, {"DejaVu Sans", "b"}}, {kNotActivatedHead}},
      {"its file missing, another font named",
       {{"Ghost", "a"}, {"Gone Black", "b"}, {"Gone Black", "c"}},
       {std::string(kNotActivatedHead) + "Ghost\n"}},
      {"its file copied", {{"Copied Black", "a"}}, {}},
      {"no files at all", {{"Nowhere Sans", "a"}}, {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    startHost(&HostFailure::hideNamesOfFontsNotActivated);
    newDocument({});
    documents().defineFont("Ghost", {docs_.file("missing.ttf")});
    documents().defineFont("Gone Black", {docs_.file("GoneBlack.ttf")}, false);
    documents().defineFont("Copied Black", {copied}, false);
    documents().addTextFrame(test.runs);
    updateArchive();

    EXPECT_EQ(recordEntries().size(), 5u);
    EXPECT_EQ(alertTexts(), test.alerts);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FailingHost,
                         ::testing::Values(FailureCase{"TextEngine", &HostFailure::breakTextEngine, 2},
                                           FailureCase{"UnicodeStrings", &HostFailure::breakStringComparison, 3}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- a rebuild that does not complete keeps the archive the document had ----

// The host's Array suite with faults set off on purpose: the append that would add the entry at
// refusedIndex is refused (refusals times; the refused entry is taken all the same, as the host's own
// append does on a failure), and Get hands back NULL for withheldIndex. The Entry suite's Release
// counts the NULLs it is given.
struct ArrayFaults {
  static const AIArraySuite* real;
  static const AIEntrySuite* realEntries;
  static AIArraySuite watched;
  static AIEntrySuite watchedEntries;
  static int32_t refusedIndex;  // -1: none
  static int refusals;
  static int32_t withheldIndex;  // -1: none
  static int nullReleases;

  static AIErr appendEntry(AIArrayRef array, AIEntryRef entry) {
    if (refusedIndex >= 0 && real->Size(array) == refusedIndex) {
      if (--refusals == 0) refusedIndex = -1;
      realEntries->Release(entry);
      return kSPOutOfMemoryError;
    }
    return real->AppendEntry(array, entry);
  }
  static AIEntryRef get(AIArrayRef array, int32_t index) {
    return index == withheldIndex ? nullptr : real->Get(array, index);
  }
  static int32_t release(AIEntryRef entry) {
    if (!entry) ++nullReleases;
    return realEntries->Release(entry);
  }
  static void refuseAppendAt(int32_t index, int times = 1) {
    refusedIndex = index;
    refusals = times;
  }
  static void install(aihost::Host& host) {
    real = HostFailure::realTable<AIArraySuite>(host, kAIArraySuite, kAIArraySuiteVersion);
    realEntries = HostFailure::realTable<AIEntrySuite>(host, kAIEntrySuite, kAIEntrySuiteVersion);
    watched = *real;
    watched.AppendEntry = &appendEntry;
    watched.Get = &get;
    watchedEntries = *realEntries;
    watchedEntries.Release = &release;
    reset();
    host.suites().add(kAIArraySuite, kAIArraySuiteVersion, &watched);
    host.suites().add(kAIEntrySuite, kAIEntrySuiteVersion, &watchedEntries);
  }
  static void reset() {
    refusedIndex = -1;
    refusals = 0;
    withheldIndex = -1;
    nullReleases = 0;
  }
};
const AIArraySuite* ArrayFaults::real = nullptr;
const AIEntrySuite* ArrayFaults::realEntries = nullptr;
AIArraySuite ArrayFaults::watched = {};
AIEntrySuite ArrayFaults::watchedEntries = {};
int32_t ArrayFaults::refusedIndex = -1;
int ArrayFaults::refusals = 0;
int32_t ArrayFaults::withheldIndex = -1;
int ArrayFaults::nullReleases = 0;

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

const char kWorkspaceAlert[] = "Please report bug 868: Cannot create workspace to gather font files";
const char kNotEmbeddedAlert[] = "Typecove could not embed the font archive";
const char kZipAlert[] = "Typecove could not create the font zip archive";

// A folder at the workspace's path that cannot go to the trash: the build cannot start.
void blockWorkspace(aihost::Host& host) {
  blockTrash(host);
  fs::create_directories(host.runtime().userFolder() + "m31c_tmp");
}

const RebuildFault kRebuildFaults[] = {
    {"WorkspaceBlocked", nullptr, &blockWorkspace, {kWorkspaceAlert}, 2},
    {"ZipWriterFails", nullptr,
     [](aihost::Host& host) {
       blockTrash(host);
       fs::create_directories(host.runtime().userFolder() + "m31c_tmp.zip/taken");
     },
     {kZipAlert}, 2},
    // The workspace's disk is full: the font files are there, their copies cannot be written.
    {"WorkspaceCopiesFail", nullptr, [](aihost::Host&) { ASSERT_TRUE(FaultyCopy::install({0, ENOSPC, SIZE_MAX, ""})); },
     {kZipAlert}, 2},
    {"ZipNotReadBack", &prepareSpoiler,
     [](aihost::Host& host) {
       const std::string zipPath = host.runtime().userFolder() + "m31c_tmp.zip";
       ZipSpoiler::spoil = [zipPath]() {
         fs::remove(zipPath);
         fs::create_directories(zipPath);
       };
     },
     {kNotEmbeddedAlert}, 2},
    {"PasswordNotAppended", &ArrayFaults::install, [](aihost::Host&) { ArrayFaults::refuseAppendAt(1); }, {}, 1},
    {"ZipNotAppended", &ArrayFaults::install, [](aihost::Host&) { ArrayFaults::refuseAppendAt(2); },
     {kNotEmbeddedAlert}, 2},
    {"FontListNotAppended", &ArrayFaults::install, [](aihost::Host&) { ArrayFaults::refuseAppendAt(3); }, {}, 3},
    {"TextEngineThrows", &HostFailure::breakTextEngine, nullptr, {}, 2},
    {"UnicodeStringsThrow", &HostFailure::breakStringComparison, nullptr, {}, 3},
};

// How the user changes the archive's password settings in the panel, from a record this computer wrote
// that held them.
struct SettingsChange {
  const char* what;
  std::vector<EntryValue> settingsBefore;  // [0] and [1] of the record
  void (*change)(aihost::Windows& windows);
  bool required;
  std::string password;
  const char* fieldShows;  // the panel's field: the password setting, required or not
  std::vector<std::string> refusedPasswords;  // extract nothing; "" answers no prompt
};

const char kPanel[] = "Typecove";
const char kCheckbox[] = "#6";
const char kPasswordField[] = "#8";

void retypePassword(aihost::Windows& windows) {
  std::string error;
  ASSERT_TRUE(windows.pressKey(kPanel, kPasswordField, aihost::Key::SelectAll, error)) << error;
  ASSERT_TRUE(windows.pressKey(kPanel, kPasswordField, aihost::Key::Delete, error)) << error;
  ASSERT_TRUE(windows.type(kPanel, kPasswordField, "new secret", error)) << error;
  ASSERT_TRUE(windows.clickWindow(kPanel, error)) << error;  // the field's edit ends
}

void toggleRequirePassword(aihost::Windows& windows) {
  std::string error;
  ASSERT_TRUE(windows.click(kPanel, kCheckbox, error)) << error;
}

const SettingsChange kSettingsChanges[] = {
    {"password typed where none was required",
     {EntryValue::makeBoolean(false), EntryValue::makeString("")},
     &retypePassword,
     true,
     "new secret",
     "new secret",
     {"", "wrong"}},
    {"password replaced",
     {EntryValue::makeBoolean(true), EntryValue::makeString("old secret")},
     &retypePassword,
     true,
     "new secret",
     "new secret",
     {"", "old secret", "wrong"}},
    {"password no longer required",
     {EntryValue::makeBoolean(true), EntryValue::makeString("old secret")},
     &toggleRequirePassword,
     false,
     "",
     "old secret",
     {}},
};

class FailedRebuild : public ArchiveBuild, public ::testing::WithParamInterface<RebuildFault> {
 protected:
  void TearDown() override {
    ArchiveBuild::TearDown();
    ZipSpoiler::spoil = nullptr;
    ArrayFaults::reset();
    FaultyCopy::remove();
  }

  // A saved document of the sample text whose record is given, loaded as a document switch loads it and
  // shown by the refresh that follows; then the fault is armed and automatic archiving switched on.
  // Returns the document's path.
  std::string documentWithRecord(const std::vector<EntryValue>& stored) {
    startHost(GetParam().prepare);
    const std::string path = savedDocument("Poster.ai", kSampleFrames);
    documents().setDictionaryEntry(kRecordKey, recordOf(stored));
    documents().saveDocument();
    gPlugin->loadArchiveSettings();
    gPlugin->updatePanel();
    if (GetParam().arm) GetParam().arm(host());
    gGlobals.automaticMode = true;
    return path;
  }

  // The panel's check box and password field as the user sees them.
  void expectPanelShows(bool required, const std::string& field) {
    aihost::WindowView panel;
    ASSERT_TRUE(host().windows().findWindow(kPanel, panel));
    ASSERT_EQ(panel.widgets.size(), 9u);
    EXPECT_EQ(panel.widgets[6].state, required ? 1 : 0);
    EXPECT_EQ(panel.widgets[8].text, field);
  }

  // `aihost info` of the document at path, on a fresh host.
  std::vector<std::string> infoLines(const std::string& path) {
    std::ostringstream errors;
    EXPECT_EQ(aihost::describeDocument(loadHost(), path, errors), 0) << errors.str();
    return host().transcript().lines();
  }

  // `aihost extract` of the document at path with password, on a fresh host of this computer: the
  // bytes written beside the document; none when nothing was written.
  std::optional<std::string> extractedWith(const std::string& path, const std::string& password) {
    const std::string output = fs::path(path).replace_filename("Poster_fonts.zip").string();
    fs::remove(output);
    std::ostringstream errors;
    const int status = aihost::extractDocument(loadHost(), path, password, errors);
    if (!fs::exists(output)) {
      EXPECT_NE(status, 0);
      return std::nullopt;
    }
    EXPECT_EQ(status, 0) << errors.str();
    return readBytes(output);
  }
};

TEST_P(FailedRebuild, UnchangedSettingsKeepTheArchiveAsItWasAndTheSaveWritesIt) {
  const std::vector<EntryValue> archive = {
      EntryValue::makeBoolean(true), EntryValue::makeString("old secret"),
      EntryValue::makeBinary(zipOf({{"Old.ttf", "old font"}})), EntryValue::makeUnicodeString("Contains fonts:\nOld Face"),
      EntryValue::makeString(kMachineId)};
  const std::string path = documentWithRecord(archive);
  ASSERT_EQ(gPlugin->archivedIndicator.tooltip(), "Contains fonts:\nOld Face");
  ASSERT_EQ(gPlugin->passwordField.text(), "old secret");
  documents().saveDocument();

  EXPECT_EQ(recordEntries(), archive);
  EXPECT_EQ(alertTexts(), GetParam().alerts);
  EXPECT_TRUE(gPlugin->archiveFromThisComputer);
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

// The panel shows the settings the user just committed, so the record holds them too: the kept zip is
// protected exactly as the panel says.
TEST_P(FailedRebuild, SettingsChangedInThePanelProtectTheKeptArchive) {
  const std::string keptZip = zipOf({{"Old.ttf", "old font"}});
  const EntryValue keptList = EntryValue::makeUnicodeString("Contains fonts:\nOld Face");
  for (const SettingsChange& change : kSettingsChanges) {
    SCOPED_TRACE(change.what);
    std::vector<EntryValue> before = change.settingsBefore;
    before.insert(before.end(), {EntryValue::makeBinary(keptZip), keptList, EntryValue::makeString(kMachineId)});
    closeHost();
    // What the fault left in the home (a workspace, a blocked trash) must not fail the next change.
    for (const auto& entry : fs::directory_iterator(home_.path())) fs::remove_all(entry.path());
    const std::string path = documentWithRecord(before);
    gGlobals.automaticMode = false;
    std::string error;
    host().menus().update();
    ASSERT_TRUE(host().menus().choose(kPanel, error)) << error;
    change.change(host().windows());
    host().clock().advance(3.0);  // the status timer's refresh

    EXPECT_EQ(alertTexts(), GetParam().alerts);
    expectPanelShows(change.required, change.fieldShows);
    EXPECT_TRUE(gPlugin->archiveFromThisComputer);
    const std::vector<EntryValue> expected = {EntryValue::makeBoolean(change.required),
                                              EntryValue::makeString(change.password), EntryValue::makeBinary(keptZip),
                                              keptList, EntryValue::makeString(kMachineId)};
    EXPECT_EQ(recordEntries(), expected);
    documents().saveDocument();

    const std::vector<std::string> info = infoLines(path);
    const std::string requirement = std::string("  require password: ") + (change.required ? "yes" : "no");
    EXPECT_NE(std::find(info.begin(), info.end(), requirement), info.end()) << requirement;
    EXPECT_EQ(extractedWith(path, change.password), std::optional<std::string>(keptZip));
    for (const std::string& refused : change.refusedPasswords) {
      EXPECT_EQ(extractedWith(path, refused), std::nullopt) << "extracted with \"" << refused << "\"";
    }
  }
}

TEST_P(FailedRebuild, LeavesADocumentWithoutArchiveAsTheRewriteLeftIt) {
  documentWithRecord({EntryValue::makeBoolean(true), EntryValue::makeString("old secret")});
  gGlobals.requirePassword = false;
  gPlugin->passwordField.setText("");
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

// ---- the put-back meets an entry the host withholds or an append it refuses ----

struct PutBackCase {
  const char* name;
  int32_t withheldIndex;  // Get hands back NULL for it during the rewrite; -1: none
  int32_t refusedIndex;   // appends at it refused twice, the build's and the put-back's; -1: none
  bool buildFails;
  size_t keptLeft;  // -1: the rewrite completed; else how many of the old [2], [3] stand
  std::vector<std::string> alerts;
};

void PrintTo(const PutBackCase& test, std::ostream* out) { *out << test.name; }

const size_t kRebuilt = static_cast<size_t>(-1);

class InterruptedPutBack : public ArchiveBuild, public ::testing::WithParamInterface<PutBackCase> {
 protected:
  void TearDown() override {
    ArchiveBuild::TearDown();
    ArrayFaults::reset();
  }
};

// Nothing moves into the place of an entry that is missing, and only entries the host handed out are
// given back.
TEST_P(InterruptedPutBack, StopsWhereTheEntryIsMissing) {
  const PutBackCase& test = GetParam();
  const std::vector<EntryValue> kept = {EntryValue::makeBinary(zipOf({{"Old.ttf", "old font"}})),
                                        EntryValue::makeUnicodeString("Contains fonts:\nOld Face")};
  startHost(&ArrayFaults::install);
  newDocument(kSampleFrames);
  documents().setDictionaryEntry(kRecordKey, recordOf({EntryValue::makeBoolean(false), EntryValue::makeString(""),
                                                       kept[0], kept[1], EntryValue::makeString("elsewhere")}));
  gPlugin->loadArchiveSettings();
  if (test.buildFails) blockWorkspace(host());
  ArrayFaults::withheldIndex = test.withheldIndex;
  if (test.refusedIndex >= 0) ArrayFaults::refuseAppendAt(test.refusedIndex, 2);
  gGlobals.requirePassword = true;
  gPlugin->passwordField.setText("new secret");
  updateArchive();
  ArrayFaults::withheldIndex = -1;

  const std::vector<EntryValue> entries = recordEntries();
  if (test.keptLeft == kRebuilt) {
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_NE(entries[2], kept[0]);
    EXPECT_EQ(entries[4], EntryValue::makeString(kMachineId));
  } else {
    std::vector<EntryValue> expected = {EntryValue::makeBoolean(true), EntryValue::makeString("new secret")};
    expected.insert(expected.end(), kept.begin(), kept.begin() + test.keptLeft);
    EXPECT_EQ(entries, expected);
    EXPECT_FALSE(gPlugin->archiveFromThisComputer);
  }
  EXPECT_EQ(alertTexts(), test.alerts);
  EXPECT_EQ(ArrayFaults::nullReleases, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterruptedPutBack,
    ::testing::Values(PutBackCase{"ZipWithheld", 2, -1, true, 0, {kWorkspaceAlert}},
                      PutBackCase{"FontListWithheld", 3, -1, true, 1, {kWorkspaceAlert}},
                      PutBackCase{"FontListWithheldFromACompletedRewrite", 3, -1, false, kRebuilt, {}},
                      PutBackCase{"ZipRefusedAgain", -1, 2, false, 0, {kNotEmbeddedAlert}},
                      PutBackCase{"FontListRefusedAgain", -1, 3, false, 1, {}}),
    [](const ::testing::TestParamInfo<PutBackCase>& info) { return std::string(info.param.name); });

// `aihost archive` with automatic archiving on: the save rebuilds the archive the Update built. Here that
// rebuild fails (the Update's workspace cannot go to the trash, so it cannot make its own): the Update's
// archive put back is what the job built, but a put-back that cannot take the zip leaves a file without
// an archive, and the job fails.
TEST_F(ArchiveBuild, ArchiveJobFailsWhenTheRebuildAtTheSaveLeavesNoArchive) {
  const struct {
    const char* what;
    int32_t withheldIndex;  // the entry the host withholds from the rebuild at the save; -1: none
    int status;
    std::string errors;
    size_t entriesSaved;
  } cases[] = {
      {"the Update's archive put back", -1, 0, "", 5},
      {"nothing put back", 2, 1,
       "aihost: the automatic rebuild at the save left no archive of this computer in the file\n", 2},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    closeHost();
    for (const auto& entry : fs::directory_iterator(home_.path())) fs::remove_all(entry.path());
    startHost();
    const std::string path = savedDocument("Poster.ai", kSampleFrames);
    gGlobals.automaticMode = true;  // saved with the preferences at quit
    aihost::Host& job = loadHost();
    ArrayFaults::install(job);
    blockTrash();
    // Nothing asks for the zip entry before the rebuild at the save takes the archive it replaces.
    ArrayFaults::withheldIndex = test.withheldIndex;
    std::ostringstream errors;
    const int status = aihost::archiveDocument(job, path, errors);
    ArrayFaults::reset();

    EXPECT_EQ(status, test.status);
    EXPECT_EQ(errors.str(), test.errors);
    EXPECT_EQ(alertTexts(), std::vector<std::string>{kWorkspaceAlert});
    startHost();
    documents().openDocument(path);
    EXPECT_EQ(recordEntries().size(), test.entriesSaved);
  }
}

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
