// The kit's file services against a temporary host data folder.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "FakeSystemSuite.h"
#include "TempFolder.h"
#include "hdicore/FileServices.h"

using namespace hdi::core;
using typecove_test::readBytes;
using typecove_test::writeBytes;

namespace {

mode_t modeOf(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

class FileServices : public ::testing::Test {
 protected:
  // Runs body with the process umask set to mask, then puts the old one back.
  template <class Body>
  static void withUmask(mode_t mask, Body body) {
    const mode_t previous = ::umask(mask);
    body();
    ::umask(previous);
  }

  std::string trashFile(const std::string& name) const { return host.dataFolder() + "/Trash/files/" + name; }
  std::string trashInfo(const std::string& name) const {
    return readBytes(host.dataFolder() + "/Trash/info/" + name + ".trashinfo");
  }

  // A fresh folder on /dev/shm, removed at the end; "" when /dev/shm is not another file system than
  // the one near is on.
  std::string folderOnAnotherFileSystem(const std::string& near) {
    struct stat shm, here;
    if (::stat("/dev/shm", &shm) != 0 || ::stat(near.c_str(), &here) != 0 || shm.st_dev == here.st_dev) return "";
    char pattern[] = "/dev/shm/typecove-test-XXXXXX";
    if (!::mkdtemp(pattern)) return "";
    otherFolder_ = pattern;
    return otherFolder_;
  }

  void TearDown() override {
    std::error_code ignored;
    if (!otherFolder_.empty()) std::filesystem::remove_all(otherFolder_, ignored);
  }

  typecove_test::FakeSystemSuite host;
  typecove_test::TempFolder work;

 private:
  std::string otherFolder_;
};

TEST_F(FileServices, AppDataFolderIsInsideTheHostDataFolder) {
  const std::string expected = host.dataFolder() + "/Norvale";
  EXPECT_EQ(appDataFolder("Norvale", false), expected);
  EXPECT_FALSE(pathExists(expected));
  withUmask(0, [&] { EXPECT_EQ(appDataFolder("Norvale", true), expected); });
  EXPECT_EQ(modeOf(expected), 0770u);
  EXPECT_EQ(appDataFolder("Norvale", true), expected);  // already there: same answer, nothing reported
}

TEST_F(FileServices, AppDataFolderWithoutAHostIsEmpty) {
  internal::releaseAllSuites();
  internal::setBasicSuite(nullptr);
  EXPECT_EQ(appDataFolder("Norvale", true), "");
}

TEST_F(FileServices, PathExistsIgnoresTrailingSeparators) {
  writeBytes(work.file("file"), "x");
  EXPECT_TRUE(pathExists(work.path()));
  EXPECT_TRUE(pathExists(work.path() + "/"));
  EXPECT_TRUE(pathExists(work.path() + "//"));
  EXPECT_TRUE(pathExists(work.file("file")));
  EXPECT_TRUE(pathExists("/"));
  EXPECT_FALSE(pathExists(work.file("missing")));
  EXPECT_FALSE(pathExists(work.file("missing") + "/"));
  EXPECT_FALSE(pathExists(""));
}

TEST_F(FileServices, LinksCountThemselvesOnlyWhereAskedFor) {
  writeBytes(work.file("file"), "x");
  ASSERT_EQ(::symlink(work.file("file").c_str(), work.file("to file").c_str()), 0);
  ASSERT_EQ(::symlink(work.file("missing").c_str(), work.file("dangling").c_str()), 0);
  EXPECT_TRUE(pathExists(work.file("to file")));
  EXPECT_FALSE(pathExists(work.file("dangling")));
  EXPECT_TRUE(pathOrLinkExists(work.file("to file")));
  EXPECT_TRUE(pathOrLinkExists(work.file("dangling")));
  EXPECT_TRUE(pathOrLinkExists(work.file("dangling") + "/"));
  EXPECT_TRUE(pathOrLinkExists(work.path() + "/"));
  EXPECT_FALSE(pathOrLinkExists(work.file("missing")));
  EXPECT_FALSE(pathOrLinkExists(""));
}

TEST_F(FileServices, CreateFolderMakesOneFolderUnderTheUmask) {
  const std::string folder = work.file("Typecove 23");
  withUmask(022, [&] { EXPECT_TRUE(createFolder(folder, 0777)); });
  EXPECT_EQ(modeOf(folder), 0755u);
  EXPECT_FALSE(createFolder(folder, 0777));
  EXPECT_FALSE(createFolder(work.file("a/b"), 0777));
}

TEST_F(FileServices, CopyFileReplacesTheDestinationWhole) {
  const std::string bytes("font\0data\xFF", 10);
  writeBytes(work.file("source"), bytes);
  writeBytes(work.file("dest"), std::string(100, 'z'));
  EXPECT_TRUE(copyFile(work.file("source"), work.file("dest")));
  EXPECT_EQ(readBytes(work.file("dest")), bytes);
  EXPECT_TRUE(copyFile(work.file("source"), work.file("new")));
  EXPECT_EQ(readBytes(work.file("new")), bytes);

  EXPECT_FALSE(copyFile(work.file("missing"), work.file("other")));
  EXPECT_FALSE(pathExists(work.file("other")));
  EXPECT_FALSE(copyFile(work.path(), work.file("other")));
  EXPECT_FALSE(copyFile(work.file("source"), work.file("no/such/folder")));
}

TEST_F(FileServices, CopyFileOntoItselfKeepsTheFile) {
  writeBytes(work.file("font"), "font data");
  ASSERT_EQ(::link(work.file("font").c_str(), work.file("same font").c_str()), 0);
  EXPECT_TRUE(copyFile(work.file("font"), work.file("font")));
  EXPECT_TRUE(copyFile(work.file("font"), work.file("same font")));
  EXPECT_EQ(readBytes(work.file("font")), "font data");
}

// Between file systems the kernel may refuse its own copy; the copy then goes through a buffer, in
// several rounds for a large file.
TEST_F(FileServices, CopyFileCopiesAcrossFileSystems) {
  const std::string other = folderOnAnotherFileSystem(work.path());
  if (other.empty()) GTEST_SKIP() << "needs /dev/shm on another file system than the temporary folder";
  const std::string there = other + "/font";
  std::string bytes(size_t(9) << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 % 251);
  writeBytes(work.file("font"), bytes);
  EXPECT_TRUE(copyFile(work.file("font"), there));
  EXPECT_EQ(readBytes(there), bytes);
  EXPECT_TRUE(copyFile(there, work.file("back")));
  EXPECT_EQ(readBytes(work.file("back")), bytes);
}

TEST_F(FileServices, ReadFileReadsARegularFileWhole) {
  const std::string bytes("font\0data\xFF", 10);
  writeBytes(work.file("font"), bytes);
  writeBytes(work.file("large"), "123456789");
  std::string read = "left over";
  EXPECT_EQ(readFile(work.file("font"), read), FileRead::Read);
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(readFile(work.file("large"), read, 8), FileRead::TooLarge);
  EXPECT_EQ(read, "");
  EXPECT_EQ(readFile(work.file("large"), read, 9), FileRead::Read);
  EXPECT_EQ(readFile(work.file("missing"), read), FileRead::Unreadable);
  EXPECT_EQ(readFile(work.path(), read), FileRead::Unreadable);
  EXPECT_EQ(read, "");
}

TEST_F(FileServices, DeletePathMovesAFileToTheTrashWithItsRecord) {
  const double noon = 1797076800.0;  // 2026-12-12T12:00:00Z
  host.setClock(noon);
  const std::string original = work.file("m31c_tmp.zip");
  writeBytes(original, "zip bytes");
  EXPECT_TRUE(deletePath(original));
  EXPECT_FALSE(pathExists(original));
  EXPECT_EQ(readBytes(trashFile("m31c_tmp.zip")), "zip bytes");

  const time_t when = static_cast<time_t>(noon);
  struct tm local = {};
  localtime_r(&when, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  EXPECT_EQ(trashInfo("m31c_tmp.zip"), "[Trash Info]\nPath=" + original + "\nDeletionDate=" + date + "\n");
}

TEST_F(FileServices, DeletePathMovesAFolderWithItsContentsUnderAFreeName) {
  const std::string folder = work.file("m31c_tmp");
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(createFolder(folder, 0777));
    ASSERT_TRUE(createFolder(folder + "/sub", 0777));
    writeBytes(folder + "/sub/font.otf", "font " + std::to_string(round));
    EXPECT_TRUE(deletePath(folder + "/"));
    EXPECT_FALSE(pathExists(folder));
  }
  EXPECT_EQ(readBytes(trashFile("m31c_tmp/sub/font.otf")), "font 0");
  EXPECT_EQ(readBytes(trashFile("m31c_tmp.2/sub/font.otf")), "font 1");
  EXPECT_NE(trashInfo("m31c_tmp.2").find("\nPath=" + folder + "\n"), std::string::npos);
}

TEST_F(FileServices, DeletePathMovesALinkNotWhatItPointsTo) {
  createFolder(work.file("outside"), 0777);
  writeBytes(work.file("outside/font.otf"), "kept");
  ASSERT_EQ(::symlink(work.file("outside").c_str(), work.file("m31c_tmp").c_str()), 0);
  ASSERT_EQ(::symlink(work.file("missing").c_str(), work.file("m31c_tmp.zip").c_str()), 0);
  EXPECT_TRUE(deletePath(work.file("m31c_tmp") + "/"));
  EXPECT_TRUE(deletePath(work.file("m31c_tmp.zip")));

  EXPECT_FALSE(pathOrLinkExists(work.file("m31c_tmp")));
  EXPECT_FALSE(pathOrLinkExists(work.file("m31c_tmp.zip")));
  EXPECT_EQ(std::filesystem::read_symlink(trashFile("m31c_tmp")), work.file("outside"));
  EXPECT_EQ(std::filesystem::read_symlink(trashFile("m31c_tmp.zip")), work.file("missing"));
  EXPECT_EQ(readBytes(work.file("outside/font.otf")), "kept");
  EXPECT_FALSE(pathOrLinkExists(work.file("missing")));
}

TEST_F(FileServices, DeletePathRecordsTheAbsolutePathPercentEncoded) {
  const std::string name = "Caf\xC3\xA9 50% #1.otf";
  writeBytes(work.file(name), "x");
  EXPECT_TRUE(deletePath(work.file(name)));
  EXPECT_NE(trashInfo(name).find("\nPath=" + work.path() + "/Caf%C3%A9%2050%25%20%231.otf\n"), std::string::npos);
}

TEST_F(FileServices, DeletePathOfNothingOrWithoutAHostTrashesNothing) {
  EXPECT_FALSE(deletePath(work.file("missing")));
  EXPECT_FALSE(deletePath(""));
  writeBytes(work.file("kept"), "x");
  internal::releaseAllSuites();
  internal::setBasicSuite(nullptr);
  EXPECT_FALSE(deletePath(work.file("kept")));
  EXPECT_TRUE(pathExists(work.file("kept")));
}

TEST_F(FileServices, DeletePathCopiesAcrossFileSystems) {
  const std::string other = folderOnAnotherFileSystem(host.dataFolder());
  if (other.empty()) GTEST_SKIP() << "needs /dev/shm on another file system than the temporary folder";
  const std::string folder = other + "/m31c_tmp";
  ASSERT_TRUE(createFolder(folder, 0777));
  writeBytes(folder + "/font.otf", "font");
  EXPECT_TRUE(deletePath(folder));
  EXPECT_FALSE(pathExists(folder));
  EXPECT_EQ(readBytes(trashFile("m31c_tmp/font.otf")), "font");
  EXPECT_NE(trashInfo("m31c_tmp").find("\nPath=" + folder + "\n"), std::string::npos);
}

}  // namespace
