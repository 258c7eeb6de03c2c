// The zip writer: entries in order under their base names, deflated; what stays on disk after a failure.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <libdeflate.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "FileOpenWatch.h"
#include "TempFolder.h"
#include "ZipWriter.h"

namespace {

using tcove::writeZip;

// Entry is one entry as libzip reports it: its stored name, its compression method code, compared
// against ZIP_CM_DEFLATE, and its inflated bytes.
struct Entry {
  std::string name;
  int32_t method;
  std::string contents;
};

// The entries of the zip at path, read back with libzip; fails the test when it cannot be opened.
std::vector<Entry> entriesOf(const std::string& path) {
  std::vector<Entry> entries;
  int error = 0;
  // ZIP_CHECKCONS has libzip check the archive's consistency when opening it, so a malformed zip
  // fails here instead of reading back.
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  EXPECT_NE(nullptr, archive) << "cannot open " << path << " (libzip error " << error << ")";
  // A zip that cannot be opened yields no entries, so the callers' name comparisons fail as well.
  if (!archive) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, i, 0, &stat);
    // The contents buffer is sized from the stat's uncompressed size, so zip_fread fills it in
    // place.
    Entry entry{stat.name, stat.comp_method, std::string(stat.size, '\0')};
    zip_file_t* file = zip_fopen_index(archive, i, 0);
    EXPECT_EQ(static_cast<zip_int64_t>(stat.size), zip_fread(file, entry.contents.data(), stat.size));
    zip_fclose(file);
    entries.push_back(entry);
  }
  zip_close(archive);
  return entries;
}

// The compressed bytes of the entry at index, as stored.
std::string compressedStreamOf(const std::string& path, zip_uint64_t index) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive) return "";
  zip_stat_t stat;
  zip_stat_index(archive, index, 0, &stat);
  std::string stream(stat.comp_size, '\0');
  // ZIP_FL_COMPRESSED returns the stored deflate data without inflating it. This lets the test
  // compare the stream byte for byte with one made separately.
  zip_file_t* file = zip_fopen_index(archive, index, ZIP_FL_COMPRESSED);
  EXPECT_EQ(static_cast<zip_int64_t>(stat.comp_size), zip_fread(file, stream.data(), stream.size()));
  zip_fclose(file);
  zip_close(archive);
  return stream;
}

// The output buffer is first sized to libdeflate's worst-case bound, then trimmed to the length
// the compressor returns. The equality checks below hold only if the writer's stream matches this
// one byte for byte.
std::string deflatedAtLevel6(const std::string& contents) {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
  std::string stream(libdeflate_deflate_compress_bound(compressor, contents.size()), '\0');
  stream.resize(libdeflate_deflate_compress(compressor, contents.data(), contents.size(), stream.data(), stream.size()));
  libdeflate_free_compressor(compressor);
  return stream;
}

std::vector<std::string> namesOf(const std::vector<Entry>& entries) {
  std::vector<std::string> names;
  for (const Entry& entry : entries) names.push_back(entry.name);
  return names;
}

// The fixture gives each test its own temporary folder. Both helpers write or name files inside
// it.
class ZipWriter : public ::testing::Test {
 protected:
  // Writes a file inside the temporary folder and returns its path.
  std::string file(const std::string& relativePath, const std::string& contents) {
    std::string path = folder_.file(relativePath);
    size_t slash = relativePath.rfind('/');
    // The mkdir result is ignored, so a second file in an existing folder is fine. Only the last
    // folder of the path is made, so relative paths may name at most one folder.
    if (slash != std::string::npos) ::mkdir(folder_.file(relativePath.substr(0, slash)).c_str(), 0777);
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }

  // The pointers borrow from paths, which outlives the call. For an empty list, the count passed
  // is 0.
  int zip(const std::string& zipPath, const std::vector<std::string>& paths) {
    std::vector<const char*> pointers;
    for (const std::string& path : paths) pointers.push_back(path.c_str());
    return writeZip(zipPath, pointers.data(), static_cast<int>(pointers.size()));
  }

  typecove_test::TempFolder folder_;
};

TEST_F(ZipWriter, AddsEachFileDeflatedUnderItsBaseNameInTheGivenOrder) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += "The quick brown fox jumps over the lazy dog. ";
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919) % 251);
  // Zeta is given before Alpha, so the expected names show that the entries follow the argument
  // order, not name order. The folders a/ and b/ do not appear in the entry names.
  std::vector<std::string> paths = {file("b/Zeta.ttf", text), file("a/Alpha.otf", binary), file("Empty.ttf", "")};
  std::string zipPath = folder_.file("fonts.zip");

  ASSERT_EQ(0, zip(zipPath, paths));

  std::vector<Entry> entries = entriesOf(zipPath);
  ASSERT_EQ((std::vector<std::string>{"Zeta.ttf", "Alpha.otf", "Empty.ttf"}), namesOf(entries));
  EXPECT_EQ(text, entries[0].contents);
  EXPECT_EQ(binary, entries[1].contents);
  EXPECT_EQ("", entries[2].contents);
  for (const Entry& entry : entries) EXPECT_EQ(ZIP_CM_DEFLATE, entry.method) << entry.name;
  // unzip -tqq tests the archive with a separate tool and exits with 0 only when every entry
  // checks out.
  EXPECT_EQ(0, std::system(("unzip -tqq '" + zipPath + "'").c_str()));
  // Each entry holds the level-6 stream the writer deflated, not one that libzip compressed again.
  EXPECT_EQ(deflatedAtLevel6(text), compressedStreamOf(zipPath, 0));
  EXPECT_EQ(deflatedAtLevel6(binary), compressedStreamOf(zipPath, 1));
}

TEST_F(ZipWriter, ManyFilesKeepTheirOrderAndContents) {
  std::vector<std::string> paths;
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) {
    // Names count down from Font39.ttf to Font0.ttf while the paths keep loop order, so sorting by
    // name would fail the order check. Sizes are 1000 + 97 * i, from 1000 bytes up to 4783 bytes
    // for i = 39.
    names.push_back("Font" + std::to_string(39 - i) + ".ttf");
    paths.push_back(file(names.back(), std::string(1000 + 97 * i, static_cast<char>('a' + i % 26))));
  }
  std::string zipPath = folder_.file("fonts.zip");

  ASSERT_EQ(0, zip(zipPath, paths));

  std::vector<Entry> entries = entriesOf(zipPath);
  ASSERT_EQ(names, namesOf(entries));
  for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(typecove_test::readBytes(paths[i]), entries[i].contents);
  EXPECT_EQ(0, std::system(("unzip -tqq '" + zipPath + "'").c_str()));
}

TEST_F(ZipWriter, ReplacesWhateverWasAtTheZipPath) {
  std::string zipPath = folder_.file("fonts.zip");
  // The second write to the same path must leave only the new entry, not add to the old zip.
  ASSERT_EQ(0, zip(zipPath, {file("Old.ttf", "old")}));
  ASSERT_EQ(0, zip(zipPath, {file("New.ttf", "new")}));
  EXPECT_EQ(std::vector<std::string>{"New.ttf"}, namesOf(entriesOf(zipPath)));

  std::string notAZip = file("garbage.zip", "this is not a zip archive");
  // A file at the zip path that is not a zip is overwritten, not refused.
  ASSERT_EQ(0, zip(notAZip, {file("New.ttf", "new")}));
  EXPECT_EQ(std::vector<std::string>{"New.ttf"}, namesOf(entriesOf(notAZip)));
}

TEST_F(ZipWriter, NoFilesMakeAnEmptyZip) {
  std::string zipPath = folder_.file("fonts.zip");
  ASSERT_EQ(0, zip(zipPath, {}));
  EXPECT_TRUE(entriesOf(zipPath).empty());
}

// The writer stops at the failing file; the zip on disk is valid and holds the entries before it.
TEST_F(ZipWriter, StopsAtTheFirstFileThatCannotBeAdded) {
  // result is the expected return code; kept lists the entry names expected in the zip left on
  // disk.
  struct Case {
    const char* what;
    std::vector<std::string> paths;
    int result;
    std::vector<std::string> kept;
  };
  std::string one = file("One.ttf", "1"), two = file("Two.ttf", "2"), three = file("Three.ttf", "3");
  std::string missing = folder_.file("Missing.ttf");
  std::string folder = folder_.file("Folder.ttf");
  ::mkdir(folder.c_str(), 0777);
  // Another folder's file of an already added base name: refused, the first one stays intact.
  std::string sameName = file("other/One.ttf", "other one");
  std::vector<std::string> many;
  std::vector<std::string> manyKept;
  for (int i = 0; i < 30; ++i) {
    // Slot 21 holds the missing path, so the writer must keep exactly the 21 files before it,
    // 0.ttf through 20.ttf.
    if (i == 21) {
      many.push_back(missing);
      continue;
    }
    // Only 0.ttf holds "1", like One.ttf, which matches the check below on the first kept entry.
    many.push_back(file("many/" + std::to_string(i) + ".ttf", i == 0 ? "1" : std::string(5000, 'x')));
    if (i < 21) manyKept.push_back(std::to_string(i) + ".ttf");
  }
  std::vector<Case> cases = {
      {"missing first file", {missing, one}, tcove::kZipCannotReadFile, {}},
      {"missing file after many", many, tcove::kZipCannotReadFile, manyKept},
      {"missing file in the middle", {one, two, missing, three}, tcove::kZipCannotReadFile, {"One.ttf", "Two.ttf"}},
      {"folder in place of a file", {one, folder, two}, tcove::kZipCannotReadFile, {"One.ttf"}},
      {"base name already in the zip", {one, two, sameName, three}, tcove::kZipCannotAddFile, {"One.ttf", "Two.ttf"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Every case writes to the same path. A kept list that differs from the previous case's
    // therefore also shows that a failed write replaced the earlier zip.
    std::string zipPath = folder_.file("fonts.zip");
    EXPECT_EQ(test.result, zip(zipPath, test.paths));
    std::vector<Entry> entries = entriesOf(zipPath);
    EXPECT_EQ(test.kept, namesOf(entries));
    // Every case with kept entries starts with One.ttf or 0.ttf, and both hold "1".
    if (!entries.empty()) {
      EXPECT_EQ("1", entries[0].contents);
    }
  }
}

TEST_F(ZipWriter, AZipThatCannotBeCreatedFailsBeforeAnyFileIsRead) {
  std::string font = file("fonts/One.ttf", "1");
  // The watch records the files opened in the fonts folder, counted by base name.
  typecove_test::FileOpenWatch watch(folder_.file("fonts"));
  // Creation fails here in two ways: a parent folder that does not exist, and a path that is an
  // existing folder. In both, the empty watch shows the font was never opened.
  EXPECT_EQ(tcove::kZipCannotCreate, zip(folder_.file("no/such/folder/fonts.zip"), {font}));
  EXPECT_EQ(tcove::kZipCannotCreate, zip(folder_.path(), {font}));
  EXPECT_TRUE(watch.opens().empty());
  // The watch sees the writer's reads.
  ASSERT_EQ(0, zip(folder_.file("fonts.zip"), {font}));
  EXPECT_EQ((std::map<std::string, int>{{"One.ttf", 1}}), watch.opens());
}

TEST_F(ZipWriter, ALinkAtTheZipPathIsRefusedNotWrittenThrough) {
  std::string font = file("One.ttf", "1");
  std::string kept = file("kept.zip", "someone's file");
  // to-kept.zip points at an existing file, and dangling.zip at a path with nothing there. Both
  // must be refused.
  ASSERT_EQ(0, ::symlink(kept.c_str(), folder_.file("to-kept.zip").c_str()));
  ASSERT_EQ(0, ::symlink(folder_.file("missing.zip").c_str(), folder_.file("dangling.zip").c_str()));
  // The refusal is checked with no input files and with one, so it cannot depend on a file being
  // added.
  for (int files = 0; files <= 1; ++files) {
    const std::vector<std::string> paths(files, font);
    EXPECT_EQ(tcove::kZipCannotCreate, zip(folder_.file("to-kept.zip"), paths));
    EXPECT_EQ(tcove::kZipCannotCreate, zip(folder_.file("dangling.zip"), paths));
  }
  // The linked file still holds its bytes, so nothing was written through to-kept.zip.
  std::ifstream in(kept, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone's file");
  struct stat info;
  // lstat fails when nothing exists at the path, showing the dangling link's target was not
  // created.
  EXPECT_NE(0, ::lstat(folder_.file("missing.zip").c_str(), &info));
}

TEST_F(ZipWriter, KeepsNonAsciiNamesAsUtf8) {
  std::vector<std::string> names = {"Schrift-Größe.ttf", "明朝体.otf", "Ñandú Sans.ttf"};
  std::vector<std::string> paths;
  // The shared folder name is also non-ASCII, yet only the base names may appear in the zip.
  for (const std::string& name : names) paths.push_back(file("Schriften—ü/" + name, name));
  std::string zipPath = folder_.file("Zeichensätze.zip");

  ASSERT_EQ(0, zip(zipPath, paths));

  std::vector<Entry> entries = entriesOf(zipPath);
  EXPECT_EQ(names, namesOf(entries));
  // The first local header's general-purpose flags mark the name as UTF-8 (bit 11) for other tools.
  std::ifstream in(zipPath, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 8u);
  // The local header starts with a 4-byte signature and a 2-byte version, then the 2-byte flags,
  // little-endian, at offsets 6 and 7. Bit 11 is 0x0800, so it shows as 0x08 in byte 7.
  EXPECT_TRUE(static_cast<uint8_t>(bytes[7]) & 0x08);
}

// A thread start that fails, here at a chosen start, as the allocation of a thread's state may.
struct FailingStarts {
  // starts counts calls to start, from 1.
  static int starts;
  static int failingStart;  // 0: every start fails
  static bool systemError;  // else bad_alloc

  // start throws either system_error with resource_unavailable_try_again or bad_alloc. Otherwise
  // it starts the work on a new thread.
  static std::thread start(std::function<void()> work) {
    ++starts;
    if (failingStart == 0 || starts == failingStart) {
      if (systemError) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      throw std::bad_alloc();
    }
    return std::thread(std::move(work));
  }
};
// Each case resets these statics before calling writeZip.
int FailingStarts::starts = 0;
int FailingStarts::failingStart = 0;
bool FailingStarts::systemError = false;

// The threads that did start, and the calling thread, do the work of those that did not: the zip is
// whole and nothing ends the process.
TEST_F(ZipWriter, ThreadsThatCannotStartLeaveTheirShareToTheOthers) {
  struct Case {
    const char* what;
    int failingStart;
    bool systemError;
  };
  const Case cases[] = {
      {"the first start runs out of memory", 1, false},
      {"every start runs out of memory", 0, false},
      {"no start is allowed by the system", 0, true},
      // Last: it needs three cores.
      {"a start runs out of memory while another thread runs", 2, false},
  };
  std::vector<std::string> paths;
  // The 24 files have distinct sizes, 4000 to 4023 bytes, so swapped contents would show.
  for (int i = 0; i < 24; ++i) paths.push_back(file("Font" + std::to_string(i) + ".ttf", std::string(4000 + i, 'f')));
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    FailingStarts::starts = 0;
    FailingStarts::failingStart = test.failingStart;
    FailingStarts::systemError = test.systemError;
    std::vector<const char*> pointers;
    for (const std::string& path : paths) pointers.push_back(path.c_str());
    const std::string zipPath = folder_.file("fonts.zip");

    // The failing starter is handed to the writer, so its exceptions reach the writer's thread
    // starts.
    ASSERT_EQ(0, writeZip(zipPath, pointers.data(), static_cast<int>(pointers.size()), &FailingStarts::start));

    const std::vector<Entry> entries = entriesOf(zipPath);
    ASSERT_EQ(paths.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(typecove_test::readBytes(paths[i]), entries[i].contents);
    // When fewer starts were made than the failing one's number, that failure was never reached.
    // GTEST_SKIP returns from the whole test, which is why the case that needs it is listed last.
    if (FailingStarts::starts < test.failingStart) GTEST_SKIP() << "too few cores for the start that fails";
  }
}

// Backslash and slash both separate, and so does a colon right after a leading drive letter; a
// colon elsewhere is kept. An empty name, "." and ".." become "_", "_" and "__", while "..." is
// kept. Escape, tab and DEL each become "_".
TEST(ZipEntryName, IsTheTextAfterTheLastSeparator) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"/usr/share/fonts/DejaVuSans.ttf", "DejaVuSans.ttf"},
      {"C:\\Windows\\Fonts\\arial.ttf", "arial.ttf"},
      {"C:arial.ttf", "arial.ttf"},
      {"fonts\\mixed/sub\\Font.otf", "Font.otf"},
      {"Font.otf", "Font.otf"},
      {"/fonts/a:b.ttf", "a:b.ttf"},
      {"/fonts/", "_"},
      {"/fonts/x\\.", "_"},
      {"/fonts/x\\..", "__"},
      {"/fonts/...", "..."},
      {"/fonts/Esc\x1b" "ape\t\x7f.ttf", "Esc_ape__.ttf"},
  };
  for (const Case& test : cases) EXPECT_EQ(test.name, tcove::zipEntryName(test.path)) << test.path;
}

}  // namespace
