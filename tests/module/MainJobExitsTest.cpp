// aihost archive, extract and info exit 0 only when they did what they say, so that a script can rely
// on the status: a build that fails (whether or not the record keeps an older archive) or a zip that
// was not written is 1 with the reason on standard error, and the document is left as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../support/AihostProgram.h"
#include "../support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using typecove_test::ProgramRun;
using typecove_test::readBytes;
using typecove_test::runAihost;
using typecove_test::TempFolder;
using typecove_test::writeBytes;

// Only fonts installed with the DejaVu family, so no font goes unactivated; the sample poster names one
// that is not installed.
const char kInstalledFontsOnly[] = R"({"formatVersion": 1, "textFrames": [
  {"runs": [{"font": "DejaVu Sans", "text": "Harbour Lights"},
            {"font": "DejaVu Serif Italic", "text": "Festival"}]}]})";
// A font that is not activated and whose file is not there: the build completes without it and says so
// in the host's alert.
const char kFontNotActivated[] = R"({"formatVersion": 1,
  "fonts": [{"name": "Old Type", "files": ["fonts/OldType.ttf"], "activated": false}],
  "textFrames": [{"runs": [{"font": "Old Type", "text": "Harbour Lights"}, {"font": "DejaVu Sans", "text": "!"}]}]})";
const char kNoText[] = "{\"formatVersion\": 1}\n";

// A document whose record's third entry is an array nested levels deep below the record.
std::string recordNested(size_t levels) {
  std::string text = R"({"formatVersion": 1, "dictionary": {"m31c_Typecove": {"type": "array", "value": [)"
                     R"({"type": "boolean", "value": false}, {"type": "string", "value": ""}, )";
  for (size_t level = 1; level < levels; ++level) text += R"({"type": "array", "value": [)";
  text += R"({"type": "boolean", "value": true})";
  for (size_t level = 1; level < levels; ++level) text += "]}";
  return text + "]}}}\n";
}

// What a document file holds, to tell whether it was written: its bytes, or for a file too large to read
// here, its size and when it was last written.
std::string fingerprint(const std::string& path) {
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  if (error) return "none";
  if (size <= (uintmax_t(64) << 20)) return readBytes(path);
  return std::to_string(size) + " " + std::to_string(fs::last_write_time(path).time_since_epoch().count());
}

class MainJobExits : public ::testing::Test {
 protected:
  struct Case {
    const char* what;
    std::function<void()> setUp;  // the document at path, and whatever else the case needs
    std::vector<std::string> job;  // the job and its options; the document's path goes after the job's name
    int status;
    std::vector<std::string> errors;  // each on standard error; none there when empty
    std::string output;               // on standard output, when given
    bool documentKept;                // the document file keeps its bytes
    uint64_t fileSizeLimit = 0;       // the most bytes a file the job writes may hold; 0 for no limit
  };

  void copyPoster() { fs::copy_file(std::string(TYPECOVE_SOURCE_DIR) + "/examples/Poster.ai", path); }
  // The host's user folder, where the build makes its workspace, made unusable: a file in its place.
  void blockUserFolder() {
    const std::string folder = home->file("aihost/User Folder");
    fs::remove_all(folder);
    fs::create_directories(home->file("aihost"));
    writeBytes(folder, "not a folder");
  }
  void archive() { ASSERT_EQ(runAihost(*home, {"archive", path}).status, 0); }
  // The password typed into the panel, then a save, which rebuilds the archive with it.
  void protect(const std::string& password) {
    const std::string script = work->file("protect.aihost");
    writeBytes(script, "start\nopen \"" + path + "\"\nchoose \"Typecove\"\ntype \"#8\" in \"Typecove\" \"" + password +
                           "\"\nclick-window \"Typecove\"\nsave\nquit\n");
    ASSERT_EQ(runAihost(*home, {"run", script}).status, 0);
  }

  void check(const Case& test) {
    SCOPED_TRACE(test.what);
    work.emplace();
    home.emplace();
    path = work->file("Poster.ai");
    test.setUp();
    const std::string before = fingerprint(path);
    std::vector<std::string> arguments = test.job;
    arguments.insert(arguments.begin() + 1, path);
    const ProgramRun run = runAihost(*home, arguments, test.fileSizeLimit);
    EXPECT_EQ(run.status, test.status) << run.output << run.errors;
    for (const std::string& error : test.errors) EXPECT_NE(run.errors.find(error), std::string::npos) << run.errors;
    if (test.errors.empty()) {
      EXPECT_EQ(run.errors, "");
    }
    EXPECT_NE(run.output.find(test.output), std::string::npos) << run.output;
    EXPECT_EQ(fingerprint(path) == before, test.documentKept);
  }

  std::optional<TempFolder> work;
  std::optional<TempFolder> home;
  std::string path;
};

TEST_F(MainJobExits, ArchiveExitsZeroOnlyWhenTheBuildCompleted) {
  const std::string notRebuilt = "aihost: the font archive was not rebuilt; the document was not saved";
  const std::string noWorkspace = "aihost: Please report bug 868: Cannot create workspace to gather font files";
  const Case cases[] = {
      {"a build that completes", [&] { writeBytes(path, kInstalledFontsOnly); }, {"archive"}, 0, {},
       "  DejaVu Serif Italic\n", false},
      {"a build that completes with a font not activated", [&] { writeBytes(path, kFontNotActivated); }, {"archive"},
       0, {}, "error: These Fonts are not Activated and Could Not Be Copied by Typecove:\\n\\nOld Type\\n", false},
      {"a document without text: nothing to archive", [&] { writeBytes(path, kNoText); }, {"archive"}, 0, {},
       "nothing to archive: the document has no text; it was not saved\n", true},
      {"a failed build of a document without an archive",
       [&] {
         copyPoster();
         blockUserFolder();
       },
       {"archive"}, 1, {noWorkspace, notRebuilt}, "", true},
      {"a failed build that keeps the archive the document had",
       [&] {
         copyPoster();
         archive();
         blockUserFolder();
       },
       {"archive"}, 1, {noWorkspace, notRebuilt}, "", true},
  };
  for (const Case& test : cases) check(test);
}

TEST_F(MainJobExits, ExtractExitsZeroOnlyWhenTheZipWasWrittenWhole) {
  const std::string zip = "Poster_fonts.zip";
  const Case cases[] = {
      {"the zip written", [&] {
         copyPoster();
         archive();
       },
       {"extract"}, 0, {}, "file written: ", true},
      {"the zip written again over the very same bytes",
       [&] {
         copyPoster();
         archive();
         ASSERT_EQ(runAihost(*home, {"extract", path}).status, 0);
       },
       {"extract"}, 0, {}, "file written: ", true},
      {"a wrong password, with the zip of an earlier extraction beside the document",
       [&] {
         copyPoster();
         protect("harbour");
         ASSERT_EQ(runAihost(*home, {"extract", path, "--password", "harbour"}).status, 0);
       },
       {"extract", "--password", "wrong"}, 1, {"aihost: no file was written\n"}, "alert: The password is incorrect.\n",
       true},
      {"a folder where the zip goes",
       [&] {
         copyPoster();
         archive();
         fs::create_directory(work->file(zip));
       },
       {"extract"}, 1, {"aihost: no file was written\n"}, "", true},
      {"a document without an archive", [&] { writeBytes(path, kNoText); }, {"extract"}, 1,
       {"the document holds no font archive"}, "", true},
  };
  for (const Case& test : cases) check(test);
}

// A write past a file-size limit (ulimit -f) fails as any failed write does, with its reason, where the
// limit's signal would end the host without a word: the document, and the zip written before, stay as
// they were.
TEST_F(MainJobExits, AFileSizeLimitBelowTheFileIsAnErrorWithItsReason) {
  const uint64_t limit = 32 << 10;
  // A font file of the document's own, of bytes that do not compress.
  const auto fontFile = [&](size_t size) {
    std::string bytes(size, '\0');
    uint32_t state = 12345;
    for (char& byte : bytes) byte = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    writeBytes(work->file("Face.ttf"), bytes);
  };
  const std::string document = R"({"formatVersion": 1, "fonts": [{"name": "Face", "files": ["Face.ttf"]}],
    "textFrames": [{"runs": [{"font": "Face", "text": ")";
  const std::string zip = "Poster_fonts.zip";
  const Case cases[] = {
      {"archive: a small font, a document larger than the limit",
       [&] {
         fontFile(100);
         writeBytes(path, document + std::string(2 * limit, 'a') + "\"}]}]}");
       },
       {"archive"}, 1, {"Poster.ai: cannot be written: File too large\n"}, "", true, limit},
      {"extract: a zip larger than the limit",
       [&] {
         fontFile(2 * limit);
         writeBytes(path, document + "a\"}]}]}");
         archive();
         writeBytes(work->file(zip), "an older extraction");
       },
       {"extract"}, 1,
       {zip + ": cannot be written: File too large (the zip holds ", "aihost: no file was written\n"}, "", true,
       limit},
  };
  for (const Case& test : cases) {
    check(test);
    if (test.job[0] == "extract") {
      EXPECT_EQ(readBytes(work->file(zip)), "an older extraction");
    }
  }
}

TEST_F(MainJobExits, InfoExitsZeroOnlyWhenTheRecordWasRead) {
  const Case cases[] = {
      {"a record", [&] { writeBytes(path, recordNested(1)); }, {"info"}, 0, {}, "record: 3 entries\n", true},
      {"a record entry nested as deep as entries go", [&] { writeBytes(path, recordNested(100)); }, {"info"}, 0, {},
       "  [2] array\n", true},
      {"a record entry nested far too deep", [&] { writeBytes(path, recordNested(100000)); }, {"info"}, 1,
       {"entries nested deeper than 100 levels"}, "", true},
      {"a missing document", [] {}, {"info"}, 1, {"Poster.ai: cannot be read: No such file or directory\n"}, "", true},
      {"a sparse document of 1 TB",
       [&] {
         writeBytes(path, "");
         ASSERT_EQ(::truncate(path.c_str(), off_t(1) << 40), 0);
       },
       {"info"}, 1,
       {"Poster.ai: cannot be read: too large (1099511627776 bytes; the host reads files of at most 4294967296 "
        "bytes)\n"},
       "", true},
  };
  for (const Case& test : cases) check(test);
}

}  // namespace
