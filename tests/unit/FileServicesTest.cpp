// The kit's file services against a temporary host data folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "FakeSystemSuite.h"
#include "FaultyCopy.h"
#include "TempFolder.h"
#include "hdicore/FileServices.h"

using namespace hdi::core;
using typecove_test::kChildPassed;
using typecove_test::namesIn;
using typecove_test::readBytes;
using typecove_test::runInChild;
using typecove_test::writeBytes;

namespace {

// Permission bits only, following links; 0 when stat fails.
mode_t modeOf(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// lstat, so a link gives its own inode; 0 when the path is missing. Comparing inodes tells a file
// replaced by rename from one rewritten in place.
ino_t inodeOf(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// host supplies the kit's host data folder and clock; work is a scratch folder for each test.
class FileServices : public ::testing::Test {
 protected:
  // Runs body with the process umask set to mask, then puts the old one back.
  template <class Body>
  static void withUmask(mode_t mask, Body body) {
    // The umask is process-wide, so it is put back after body to keep it from affecting later
    // tests.
    const mode_t previous = ::umask(mask);
    body();
    ::umask(previous);
  }

  // The trash lives in the host data folder, each item under files/ and its record under info/ as
  // name.trashinfo, the freedesktop trash layout.
  std::string trashFile(const std::string& name) const { return host.dataFolder() + "/Trash/files/" + name; }
  std::string trashInfo(const std::string& name) const {
    return readBytes(host.dataFolder() + "/Trash/info/" + name + ".trashinfo");
  }

  // A fresh folder on /dev/shm, removed at the end; "" when /dev/shm is not another file system than
  // the one near is on.
  std::string folderOnAnotherFileSystem(const std::string& near) {
    struct stat shm, here;
    // Equal st_dev means the same file system; the tests that need two then skip.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(near.c_str(), &here) != 0 || shm.st_dev == here.st_dev) return "";
    char pattern[] = "/dev/shm/typecove-test-XXXXXX";
    if (!::mkdtemp(pattern)) return "";
    otherFolder_ = pattern;
    return otherFolder_;
  }

  void TearDown() override {
    // Removing FaultyCopy here as well covers a test that stopped before its own remove, so no
    // injected fault reaches the next test.
    typecove_test::FaultyCopy::remove();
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
  // With false, only the path is computed; nothing is made.
  EXPECT_EQ(appDataFolder("Norvale", false), expected);
  EXPECT_FALSE(pathExists(expected));
  // A zero umask lets the folder's mode show exactly the bits appDataFolder asks for.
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

// pathExists follows links, so a dangling one is absent; pathOrLinkExists counts the link itself,
// even dangling and with a trailing separator.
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
  // 0777 minus the 022 umask gives 0755.
  withUmask(022, [&] { EXPECT_TRUE(createFolder(folder, 0777)); });
  EXPECT_EQ(modeOf(folder), 0755u);
  // An existing folder is a failure, and so is a missing parent: only one level is made.
  EXPECT_FALSE(createFolder(folder, 0777));
  EXPECT_FALSE(createFolder(work.file("a/b"), 0777));
}

TEST_F(FileServices, CopyFileReplacesTheDestinationWhole) {
  const std::string bytes("font\0data\xFF", 10);
  writeBytes(work.file("source"), bytes);
  ASSERT_EQ(::chmod(work.file("source").c_str(), 0640), 0);
  writeBytes(work.file("dest"), std::string(100, 'z'));
  const ino_t before = inodeOf(work.file("dest"));
  // The new inode shows a temporary file renamed over dest, and the mode is the source's 0640
  // rather than the one the umask would give.
  withUmask(022, [&] { EXPECT_EQ(copyFile(work.file("source"), work.file("dest")), FileCopy::Copied); });
  EXPECT_EQ(readBytes(work.file("dest")), bytes);
  EXPECT_NE(inodeOf(work.file("dest")), before);  // made beside it and renamed over it
  EXPECT_EQ(modeOf(work.file("dest")), 0640u);
  EXPECT_EQ(copyFile(work.file("source"), work.file("new")), FileCopy::Copied);
  EXPECT_EQ(readBytes(work.file("new")), bytes);
  // No temporary file is left beside the destination.
  EXPECT_EQ(namesIn(work.path()), (std::vector<std::string>{"dest", "new", "source"}));

  // Whose fault a failure is: the source's, or the destination's.
  EXPECT_EQ(copyFile(work.file("missing"), work.file("other")), FileCopy::SourceUnreadable);
  EXPECT_FALSE(pathExists(work.file("other")));
  // A folder as source is the source's fault, and a folder as destination is the destination's.
  EXPECT_EQ(copyFile(work.path(), work.file("other")), FileCopy::SourceUnreadable);
  EXPECT_EQ(copyFile(work.file("source"), work.file("no/such/folder")), FileCopy::DestinationUnwritable);
  EXPECT_EQ(copyFile(work.file("source"), work.path()), FileCopy::DestinationUnwritable);
}

// The same file reached by its path, a hard link or a symbolic link must be recognised, not
// truncated: content and inode stay as they were.
TEST_F(FileServices, CopyFileOntoItselfKeepsTheFile) {
  writeBytes(work.file("font"), "font data");
  ASSERT_EQ(::link(work.file("font").c_str(), work.file("same font").c_str()), 0);
  ASSERT_EQ(::symlink("font", work.file("link to font").c_str()), 0);
  const ino_t before = inodeOf(work.file("font"));
  EXPECT_EQ(copyFile(work.file("font"), work.file("font")), FileCopy::Copied);
  EXPECT_EQ(copyFile(work.file("font"), work.file("same font")), FileCopy::Copied);
  EXPECT_EQ(copyFile(work.file("font"), work.file("link to font")), FileCopy::Copied);
  EXPECT_EQ(readBytes(work.file("font")), "font data");
  EXPECT_EQ(inodeOf(work.file("font")), before);
  EXPECT_EQ(inodeOf(work.file("same font")), before);
  EXPECT_EQ(namesIn(work.path()), (std::vector<std::string>{"font", "link to font", "same font"}));
}

// A link at the destination is replaced itself: nothing is written through it.
TEST_F(FileServices, CopyFileReplacesALinkNotWhatItPointsTo) {
  writeBytes(work.file("font"), "font data");
  writeBytes(work.file("elsewhere"), "kept");
  ASSERT_EQ(::symlink("elsewhere", work.file("dest").c_str()), 0);
  EXPECT_EQ(copyFile(work.file("font"), work.file("dest")), FileCopy::Copied);
  EXPECT_FALSE(std::filesystem::is_symlink(work.file("dest")));
  EXPECT_EQ(readBytes(work.file("dest")), "font data");
  EXPECT_EQ(readBytes(work.file("elsewhere")), "kept");
}

// Two sources copied to one destination, the second failing part way: the first copy stays whole, and
// the result says whose fault the failure was. The kernel's copy does not tell: where the source still
// reads, the destination failed.
TEST_F(FileServices, CopyThatFailsPartWayKeepsTheEarlierCopy) {
  const std::string first = "the first font, copied whole";
  const std::string second(200000, 's');
  writeBytes(work.file("first"), first);
  writeBytes(work.file("second"), second);
  // Each row says how far the kernel's copy gets and with what errno it stops, and how far reads
  // get; SIZE_MAX as readBytes leaves reads working, and 0 makes them fail at once.
  const struct {
    const char* what;
    size_t kernelBytes;
    int error;
    size_t readBytes;
    FileCopy result;
  } faults[] = {
      {"the kernel's copy fails", 4096, EIO, SIZE_MAX, FileCopy::DestinationUnwritable},
      {"the kernel's copy runs out of space", 4096, ENOSPC, SIZE_MAX, FileCopy::DestinationUnwritable},
      {"the kernel's copy fails on a source that cannot be read", 4096, EIO, 0, FileCopy::SourceUnreadable},
      {"a read fails where the kernel cannot copy", 0, EXDEV, 65536, FileCopy::SourceUnreadable},
      {"a read fails after the kernel stopped short", 4096, 0, 8192, FileCopy::SourceUnreadable},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.what);
    // dest is reset to the first file each round, so every row starts from the same good copy.
    ASSERT_EQ(copyFile(work.file("first"), work.file("dest")), FileCopy::Copied);
    ASSERT_TRUE(typecove_test::FaultyCopy::install({fault.kernelBytes, fault.error, fault.readBytes, ""}));
    EXPECT_EQ(copyFile(work.file("second"), work.file("dest")), fault.result);
    typecove_test::FaultyCopy::remove();
    // The partial second copy must be discarded rather than renamed over dest, and no temporary
    // name may remain.
    EXPECT_EQ(readBytes(work.file("dest")), first);
    EXPECT_EQ(namesIn(work.path()), (std::vector<std::string>{"dest", "first", "second"}));
  }
}

// Some file systems answer 0 from copy_file_range where they cannot copy: the rest is read.
TEST_F(FileServices, KernelCopyStoppingShortIsFinishedByHand) {
  std::string bytes(300000, '\0');
  // A varying pattern rather than one repeated byte, so data that is lost or shifted shows in the
  // comparison.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 % 251);
  writeBytes(work.file("font"), bytes);
  // The kernel's copy moves 0 or 1000 bytes and then answers 0; either way the hand copy must
  // finish from the right offset.
  for (const size_t before : {size_t(0), size_t(1000)}) {
    SCOPED_TRACE(before);
    ASSERT_TRUE(typecove_test::FaultyCopy::install({before, 0, SIZE_MAX, ""}));
    EXPECT_EQ(copyFile(work.file("font"), work.file("copy")), FileCopy::Copied);
    EXPECT_EQ(readBytes(work.file("copy")), bytes);
  }
}

// A file size limit stops the copy's writing, in the kernel or by hand: the destination's fault, and the
// earlier copy stays whole. Each case runs in a child, where the limit is set.
TEST_F(FileServices, CopyCutBySizeLimitIsTheDestinationsFault) {
  const std::string first = "the first font, copied whole";
  writeBytes(work.file("first"), first);
  writeBytes(work.file("second"), std::string(200000, 's'));
  // 0 leaves the kernel's copy in use; EXDEV makes it refuse, which forces the buffered path.
  for (const int kernelError : {0, EXDEV}) {
    SCOPED_TRACE(kernelError == 0 ? "in the kernel" : "by hand");
    ASSERT_EQ(copyFile(work.file("first"), work.file("dest")), FileCopy::Copied);
    // The limit is set in a child so the test process keeps no file size limit.
    const std::optional<int> status = runInChild([&] {
      if (kernelError != 0 && !typecove_test::FaultyCopy::install({0, kernelError, SIZE_MAX, ""})) return 1;
      // 65536 bytes is well below the 200000-byte source, so the copy is cut part way.
      const struct rlimit limit = {65536, 65536};
      ::signal(SIGXFSZ, SIG_IGN);
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
      const FileCopy result = copyFile(work.file("second"), work.file("dest"));
      return result == FileCopy::DestinationUnwritable ? kChildPassed : result == FileCopy::Copied ? 2 : 3;
    });
    EXPECT_EQ(status, std::optional<int>(kChildPassed)) << "1: no limit, 2: copied, 3: the source's fault";
    EXPECT_EQ(readBytes(work.file("dest")), first);
    EXPECT_EQ(namesIn(work.path()), (std::vector<std::string>{"dest", "first", "second"}));
  }
}

// Opening a FIFO to read waits for a writer: each case runs in a child with a bound, so a regression
// fails instead of hanging the run.
TEST_F(FileServices, FifoAndDevicesAreRefusedAtOnce) {
  // A FIFO and two character devices: none is a regular file, and each must be refused without
  // being opened to wait or read.
  ASSERT_EQ(::mkfifo(work.file("pipe").c_str(), 0600), 0);
  writeBytes(work.file("dest"), "earlier copy");
  for (const std::string& source : {work.file("pipe"), std::string("/dev/null"), std::string("/dev/zero")}) {
    SCOPED_TRACE(source);
    const std::optional<int> status = runInChild([&] {
      std::string bytes = "left over";
      // A refused read must also leave bytes empty.
      if (readFile(source, bytes) != FileRead::Unreadable || !bytes.empty()) return 1;
      if (copyFile(source, work.file("dest")) != FileCopy::SourceUnreadable) return 2;
      return kChildPassed;
    });
    EXPECT_EQ(status, std::optional<int>(kChildPassed)) << "1: read, 2: copied, none: hung";
    EXPECT_EQ(readBytes(work.file("dest")), "earlier copy");
  }
  EXPECT_EQ(namesIn(work.path()), (std::vector<std::string>{"dest", "pipe"}));
}

TEST_F(FileServices, ReplaceFileWritesAsAPlainCreateAndReplacesALinkItself) {
  writeBytes(work.file("elsewhere"), "kept");
  ASSERT_EQ(::symlink("elsewhere", work.file("output.zip").c_str()), 0);
  const std::string bytes("zip\0bytes", 9);
  // A plain create asks for 0666, and the 027 umask takes it to 0640.
  withUmask(027, [&] { EXPECT_TRUE(replaceFile(work.file("output.zip"), bytes.data(), bytes.size())); });
  EXPECT_FALSE(std::filesystem::is_symlink(work.file("output.zip")));
  EXPECT_EQ(readBytes(work.file("output.zip")), bytes);
  EXPECT_EQ(modeOf(work.file("output.zip")), 0640u);
  EXPECT_EQ(readBytes(work.file("elsewhere")), "kept");
  // A null buffer with a size of zero writes an empty file.
  EXPECT_TRUE(replaceFile(work.file("empty"), nullptr, 0));
  EXPECT_EQ(readBytes(work.file("empty")), "");
  EXPECT_FALSE(replaceFile(work.file("no/such/folder"), bytes.data(), bytes.size()));
  EXPECT_EQ(namesIn(work.path()), (std::vector<std::string>{"elsewhere", "empty", "output.zip"}));
}

// Between file systems the kernel may refuse its own copy; the copy then goes through a buffer, in
// several rounds for a large file.
TEST_F(FileServices, CopyFileCopiesAcrossFileSystems) {
  const std::string other = folderOnAnotherFileSystem(work.path());
  if (other.empty()) GTEST_SKIP() << "needs /dev/shm on another file system than the temporary folder";
  const std::string there = other + "/font";
  // 9 MiB, larger than one buffer, so the hand copy needs several rounds; the file is then copied
  // back the other way too.
  std::string bytes(size_t(9) << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 % 251);
  writeBytes(work.file("font"), bytes);
  EXPECT_EQ(copyFile(work.file("font"), there), FileCopy::Copied);
  EXPECT_EQ(readBytes(there), bytes);
  EXPECT_EQ(copyFile(there, work.file("back")), FileCopy::Copied);
  EXPECT_EQ(readBytes(work.file("back")), bytes);
}

TEST_F(FileServices, ReadFileReadsARegularFileWhole) {
  const std::string bytes("font\0data\xFF", 10);
  writeBytes(work.file("font"), bytes);
  writeBytes(work.file("large"), "123456789");
  std::string read = "left over";
  EXPECT_EQ(readFile(work.file("font"), read), FileRead::Read);
  EXPECT_EQ(read, bytes);
  // A limit of 8 refuses the 9-byte file and clears read, while a limit of 9 reads it: the limit
  // is inclusive.
  EXPECT_EQ(readFile(work.file("large"), read, 8), FileRead::TooLarge);
  EXPECT_EQ(read, "");
  EXPECT_EQ(readFile(work.file("large"), read, 9), FileRead::Read);
  EXPECT_EQ(readFile(work.file("missing"), read), FileRead::Unreadable);
  EXPECT_EQ(readFile(work.path(), read), FileRead::Unreadable);
  EXPECT_EQ(read, "");
}

TEST_F(FileServices, DeletePathMovesAFileToTheTrashWithItsRecord) {
  const double noon = 1797076800.0;  // 2026-12-12T12:00:00Z
  // deletePath takes the deletion time from the host clock.
  host.setClock(noon);
  const std::string original = work.file("m31c_tmp.zip");
  writeBytes(original, "zip bytes");
  EXPECT_TRUE(deletePath(original));
  EXPECT_FALSE(pathExists(original));
  EXPECT_EQ(readBytes(trashFile("m31c_tmp.zip")), "zip bytes");

  // The record's DeletionDate is local time without a zone, so the expected text is built the same
  // way.
  const time_t when = static_cast<time_t>(noon);
  struct tm local = {};
  localtime_r(&when, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  EXPECT_EQ(trashInfo("m31c_tmp.zip"), "[Trash Info]\nPath=" + original + "\nDeletionDate=" + date + "\n");
}

TEST_F(FileServices, DeletePathMovesAFolderWithItsContentsUnderAFreeName) {
  const std::string folder = work.file("m31c_tmp");
  // The same name is trashed twice; the second item gets ".2" appended because the first still
  // holds the name, and a trailing separator is accepted.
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
  // A trailing separator on a link to a folder still moves the link itself; the folder behind it
  // keeps its contents.
  EXPECT_TRUE(deletePath(work.file("m31c_tmp") + "/"));
  EXPECT_TRUE(deletePath(work.file("m31c_tmp.zip")));

  EXPECT_FALSE(pathOrLinkExists(work.file("m31c_tmp")));
  EXPECT_FALSE(pathOrLinkExists(work.file("m31c_tmp.zip")));
  // The links keep their targets unchanged in the trash.
  EXPECT_EQ(std::filesystem::read_symlink(trashFile("m31c_tmp")), work.file("outside"));
  EXPECT_EQ(std::filesystem::read_symlink(trashFile("m31c_tmp.zip")), work.file("missing"));
  EXPECT_EQ(readBytes(work.file("outside/font.otf")), "kept");
  EXPECT_FALSE(pathOrLinkExists(work.file("missing")));
}

TEST_F(FileServices, DeletePathRecordsTheAbsolutePathPercentEncoded) {
  // In the record, é's two bytes become %C3%A9, a space %20, % itself %25 and # %23, while
  // letters, digits and the dot stay as they are.
  const std::string name = "Caf\xC3\xA9 50% #1.otf";
  writeBytes(work.file(name), "x");
  EXPECT_TRUE(deletePath(work.file(name)));
  EXPECT_NE(trashInfo(name).find("\nPath=" + work.path() + "/Caf%C3%A9%2050%25%20%231.otf\n"), std::string::npos);
}

// A missing or empty path trashes nothing, and without a host even an existing file is left where
// it is.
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
  // Here the trash and the folder are on different file systems, so the folder is copied into the
  // trash and the original is no longer there afterwards.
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
