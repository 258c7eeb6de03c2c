// The one routine that replaces a file whole or not at all: what stands at the path afterwards, what
// is beside it after failures and killed saves, links, and folders that refuse new files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "LeaseHolder.h"
#include "TempFolder.h"
#include "fileio/SafeWrite.h"
#include "fileio/SafeWriteTesting.h"

namespace typecove_test {
namespace {

namespace fs = std::filesystem;

const std::string kOld = "the file as it was";
const std::string kNew = "the file as the save wrote it";

struct stat statOf(const std::string& path) {
  struct stat info = {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

bool replaceWith(const std::string& path, const std::string& bytes, const fileio::ReplaceOptions& options = {}) {
  return fileio::replaceFile(path, options, bytes.data(), bytes.size());
}

// The path an open descriptor was opened by: what a stand-in sees of the file it is called on.
std::string pathOf(int fd) {
  char text[PATH_MAX];
  const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), text, sizeof text);
  return length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
}

// Stand-ins for system calls that fail as some file systems' do; the error of a case is set here.
int injectedError = 0;
int flockWithoutLocks(int, int) {
  errno = injectedError;
  return -1;
}
// As over the network: an exclusive lock needs a descriptor open for writing.
int flockNeedingWritableDescriptor(int fd, int operation) {
  if ((operation & LOCK_EX) && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
    errno = EBADF;
    return -1;
  }
  return ::flock(fd, operation);
}
int fchmodRefused(int, mode_t) {
  errno = EPERM;
  return -1;
}
int fsyncFailing(int) {
  errno = EIO;
  return -1;
}
int fallocateUnsupported(int, int, off_t, off_t) {
  errno = EOPNOTSUPP;
  return -1;
}

class SafeWrite : public ::testing::Test {
 protected:
  void TearDown() override {
    fileio::testing::allowUnnamedTemporaries(true);
    fileio::testing::setBeforeRenameHook(nullptr);
    fileio::testing::setSystemCalls(fileio::testing::realSystemCalls());
  }

  // A folder of root's, in the test's folder, that refuses new files to nobody; "" when it cannot be made.
  std::string folderRefusingNobody() {
    const std::string folder = work.file("locked");
    const bool made = ::chmod(work.path().c_str(), 0755) == 0 && ::mkdir(folder.c_str(), 0755) == 0;
    return made ? folder : std::string();
  }

  TempFolder work;
  const std::string path = work.file("Document");
};

// Every case once with an unnamed temporary (O_TMPFILE) and once with a named one.
class EveryTemporary : public SafeWrite, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { fileio::testing::allowUnnamedTemporaries(!named()); }
  bool named() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Temporaries, EveryTemporary, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Named" : "Unnamed"; });

// A file system that keeps fixed modes refuses every mode change: the new file keeps the mode it was
// created with, under the umask, never wider than asked, and the save goes on.
TEST_P(EveryTemporary, NewFileTakesThePlaceOfTheOldOneWithTheModeAsked) {
  const struct {
    bool exact;
    mode_t mode;
    mode_t umask;
    mode_t expected;
    bool fixedModes;
  } cases[] = {{true, 0600, 0, 0600, false},  {true, 0640, 077, 0640, false}, {false, 0666, 022, 0644, false},
               {false, 0666, 077, 0600, false}, {true, 0600, 022, 0600, true},  {true, 0664, 022, 0644, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.exact ? " exact" : " under the umask") + (c.fixedModes ? ", fixed" : ""));
    writeBytes(path, kOld);
    const ino_t before = statOf(path).st_ino;
    fileio::ReplaceOptions options;
    options.mode = c.mode;
    options.exactMode = c.exact;
    fileio::testing::SystemCalls calls = fileio::testing::realSystemCalls();
    if (c.fixedModes) calls.fchmod = &fchmodRefused;
    fileio::testing::setSystemCalls(calls);
    const mode_t previous = ::umask(c.umask);
    const bool replaced = replaceWith(path, kNew, options);
    ::umask(previous);
    fileio::testing::setSystemCalls(fileio::testing::realSystemCalls());
    ASSERT_TRUE(replaced);
    EXPECT_EQ(readBytes(path), kNew);
    EXPECT_NE(statOf(path).st_ino, before);  // a new file, renamed over the old one
    EXPECT_EQ(statOf(path).st_mode & 07777, c.expected);
    EXPECT_EQ(namesIn(work.path()), std::vector<std::string>{"Document"});
  }
  fs::remove(path);
  ASSERT_TRUE(replaceWith(path, kNew));
  EXPECT_EQ(readBytes(path), kNew);
}

TEST_P(EveryTemporary, FailureLeavesWhatStoodThereAndNothingBeside) {
  const auto failsPartWay = [](int fd) {
    fileio::writeAll(fd, "half", 4);
    return false;
  };
  writeBytes(path, kOld);
  EXPECT_FALSE(fileio::replaceFile(path, {}, failsPartWay));
  EXPECT_EQ(readBytes(path), kOld);
  EXPECT_EQ(namesIn(work.path()), std::vector<std::string>{"Document"});

  fs::remove(path);
  EXPECT_FALSE(fileio::replaceFile(path, {}, failsPartWay));
  EXPECT_TRUE(namesIn(work.path()).empty());

  // A folder in the way: the rename fails, the folder stays.
  fs::create_directories(path + "/inside");
  EXPECT_FALSE(replaceWith(path, kNew));
  EXPECT_TRUE(fs::is_directory(path + "/inside"));
  EXPECT_EQ(namesIn(work.path()), std::vector<std::string>{"Document"});

  EXPECT_FALSE(replaceWith(work.file("missing folder/Document"), kNew));
  EXPECT_FALSE(replaceWith(work.path() + "/", kNew));
}

// Links at the path, in a folder of their own: relative targets are taken from the link's folder.
struct LinkCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> links;  // link (relative to the test's folder) -> target
  std::string finalTarget;                                 // relative to the test's folder
  bool targetExists;
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class FollowedLinks : public SafeWrite, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(FollowedLinks, ReplaceTheFinalTargetAndStayLinks) {
  fs::create_directories(work.file("links"));
  fs::create_directories(work.file("files"));
  const LinkCase& c = GetParam();
  if (c.targetExists) writeBytes(work.file(c.finalTarget), kOld);
  for (const auto& link : c.links) {
    const std::string target = link.second[0] == '@' ? work.file(link.second.substr(1)) : link.second;
    ASSERT_EQ(::symlink(target.c_str(), work.file(link.first).c_str()), 0);
  }
  const std::string linkPath = work.file(c.links.front().first);
  const std::vector<std::string> filesBefore = namesIn(work.file("files"));

  fileio::ReplaceOptions options;
  options.followLinks = true;
  options.mode = 0600;
  options.exactMode = true;
  ASSERT_TRUE(replaceWith(linkPath, kNew, options));

  for (const auto& link : c.links) EXPECT_TRUE(fs::is_symlink(work.file(link.first))) << link.first;
  EXPECT_EQ(readBytes(work.file(c.finalTarget)), kNew);
  EXPECT_EQ(statOf(work.file(c.finalTarget)).st_mode & 0777, 0600u);
  std::vector<std::string> filesAfter = filesBefore;
  if (!c.targetExists) filesAfter.push_back(fs::path(c.finalTarget).filename().string());
  std::sort(filesAfter.begin(), filesAfter.end());
  EXPECT_EQ(namesIn(work.file("files")), filesAfter);
  EXPECT_EQ(namesIn(work.file("links")), std::vector<std::string>{"Document"});
}

// "@name" stands for the absolute path of name in the test's folder.
INSTANTIATE_TEST_SUITE_P(
    Links, FollowedLinks,
    ::testing::Values(LinkCase{"Absolute", {{"links/Document", "@files/real"}}, "files/real", true},
                      LinkCase{"Relative", {{"links/Document", "../files/real"}}, "files/real", true},
                      LinkCase{"ChainOfTwo",
                               {{"links/Document", "../files/second"}, {"files/second", "@files/real"}},
                               "files/real", true},
                      LinkCase{"Dangling", {{"links/Document", "../files/missing"}}, "files/missing", false}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST_F(SafeWrite, LinkNotFollowedIsReplacedItselfAndALoopIsRefused) {
  writeBytes(work.file("target"), kOld);
  ASSERT_EQ(::symlink("target", path.c_str()), 0);
  ASSERT_TRUE(replaceWith(path, kNew));
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(readBytes(path), kNew);
  EXPECT_EQ(readBytes(work.file("target")), kOld);

  ASSERT_EQ(::symlink("loop b", work.file("loop a").c_str()), 0);
  ASSERT_EQ(::symlink("loop a", work.file("loop b").c_str()), 0);
  fileio::ReplaceOptions options;
  options.followLinks = true;
  EXPECT_FALSE(replaceWith(work.file("loop a"), kNew, options));
  EXPECT_TRUE(fs::is_symlink(work.file("loop a")));
  EXPECT_TRUE(fs::is_symlink(work.file("loop b")));
}

// Saves killed just before the rename, all three stopped there at once so that none clears
// another's; each leaves its named temporary behind, unlocked.
TEST_P(EveryTemporary, WhatKilledSavesLeftIsGoneAfterOneCompleteSave) {
  writeBytes(path, kOld);
  StoppedSave saves[3];
  for (StoppedSave& save : saves) ASSERT_TRUE(save.start([this] { replaceWith(path, kNew); }, named()));
  for (StoppedSave& save : saves) save.kill();
  const std::vector<std::string> left = namesIn(work.path());
  EXPECT_EQ(left.size(), 4u);
  for (const std::string& name : left) {
    if (name == "Document") continue;
    EXPECT_EQ(name.rfind(".Document.saving-", 0), 0u) << name;
  }
  EXPECT_EQ(readBytes(path), kOld);

  ASSERT_TRUE(replaceWith(path, kNew));
  EXPECT_EQ(namesIn(work.path()), std::vector<std::string>{"Document"});
  EXPECT_EQ(readBytes(path), kNew);
}

TEST_P(EveryTemporary, LiveWritersTemporaryIsLeftAlone) {
  writeBytes(path, kOld);
  StoppedSave live;
  ASSERT_TRUE(live.start([this] { replaceWith(path, "the live writer's"); }, named()));
  ASSERT_TRUE(replaceWith(path, kNew));
  EXPECT_EQ(readBytes(path), kNew);
  EXPECT_EQ(namesIn(work.path()).size(), 2u);

  live.kill();
  ASSERT_TRUE(replaceWith(path, kNew));
  EXPECT_EQ(namesIn(work.path()), std::vector<std::string>{"Document"});
}

TEST_F(SafeWrite, OnlyAbandonedTemporariesOfThisFileAndThisUserAreCleared) {
  writeBytes(path, kOld);
  const std::string abandoned = ".Document.saving-Ab12Cd";
  writeBytes(work.file(abandoned), "left by a killed save");
  std::vector<std::string> kept = {"Document",
                                   ".Document.saving-abc",       // not the pattern's length
                                   ".Document.saving-ab_cd!",    // not its characters
                                   ".Other.saving-Ab12Cd",       // another file's
                                   "Document.saving-Ab12Cd",     // not hidden
                                   ".Document.saving-Link01",    // a link
                                   ".Document.saving-Fifo01",    // a FIFO
                                   ".Document.saving-Fold01",    // a folder
                                   ".Document.saving-Hard01"};   // a second name of another file
  for (const std::string& name : {kept[1], kept[2], kept[3], kept[4]}) writeBytes(work.file(name), "x");
  ASSERT_EQ(::symlink(work.file(abandoned).c_str(), work.file(kept[5]).c_str()), 0);
  ASSERT_EQ(::mkfifo(work.file(kept[6]).c_str(), 0600), 0);
  fs::create_directory(work.file(kept[7]));
  ASSERT_EQ(::link(work.file(kept[3]).c_str(), work.file(kept[8]).c_str()), 0);
  if (::geteuid() == 0) {
    kept.push_back(".Document.saving-Nobody");  // another user's
    writeBytes(work.file(kept.back()), "x");
    ASSERT_EQ(::chown(work.file(kept.back()).c_str(), nobodyUser(), nobodyGroup()), 0);
  }

  ASSERT_TRUE(replaceWith(path, kNew));
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(namesIn(work.path()), kept);
}

// The clean-up opens a leftover for writing where its mode lets it, and for reading where only that
// is allowed: a leftover its owner may only read, or only write, is cleared all the same.
TEST_F(SafeWrite, LeftoversTheirOwnerMayOnlyReadOrOnlyWriteAreCleared) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand a folder to nobody";
  ASSERT_EQ(::chmod(work.path().c_str(), 0755), 0);
  const std::string folder = work.file("nobody's");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(::chown(folder.c_str(), nobodyUser(), nobodyGroup()), 0);
  const struct {
    const char* name;
    mode_t mode;
  } leftovers[] = {{".Document.saving-Read01", 0400}, {".Document.saving-Wrte01", 0200}};
  for (const auto& leftover : leftovers) {
    const std::string file = folder + "/" + leftover.name;
    writeBytes(file, "left by a killed save");
    ASSERT_EQ(::chown(file.c_str(), nobodyUser(), nobodyGroup()), 0);
    ASSERT_EQ(::chmod(file.c_str(), leftover.mode), 0);
  }
  const std::optional<int> status = runAsNobody([&] { return replaceWith(folder + "/Document", kNew) ? 10 : 11; });
  ASSERT_TRUE(status.has_value());
  if (*status == kChildCannotDrop) GTEST_SKIP() << "cannot become nobody here";
  EXPECT_EQ(*status, 10);
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"Document"});
}

// Stand-ins for the lock that act as what else may happen meanwhile in another process.
struct LockMeanwhile {
  int busyTimes = 0;        // the lock is held elsewhere this many times
  bool removeFile = false;  // the file is removed just before it is locked, once
  std::string takenName;    // a file named so gets another file put at its name, once
  std::string newcomer;     // that other file
};
LockMeanwhile meanwhile;

int flockWithSomethingMeanwhile(int fd, int operation) {
  if (meanwhile.busyTimes > 0) {
    --meanwhile.busyTimes;
    errno = EWOULDBLOCK;
    return -1;
  }
  if (meanwhile.removeFile) {
    meanwhile.removeFile = false;
    ::unlink(pathOf(fd).c_str());
  }
  if (!meanwhile.takenName.empty() && pathOf(fd) == meanwhile.takenName) {
    ::rename(meanwhile.newcomer.c_str(), meanwhile.takenName.c_str());
    meanwhile.takenName.clear();
  }
  return ::flock(fd, operation);
}

class LockRaces : public EveryTemporary {
 protected:
  void SetUp() override {
    EveryTemporary::SetUp();
    meanwhile = LockMeanwhile();
    fileio::testing::SystemCalls calls = fileio::testing::realSystemCalls();
    calls.flock = &flockWithSomethingMeanwhile;
    fileio::testing::setSystemCalls(calls);
    writeBytes(path, kOld);
  }
};

INSTANTIATE_TEST_SUITE_P(Temporaries, LockRaces, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Named" : "Unnamed"; });

// A temporary made that cannot be locked (a clean-up elsewhere holds it for a moment) is removed at
// once and another made: retries leave nothing behind.
TEST_P(LockRaces, TemporaryThatCannotBeLockedIsRemovedAtOnce) {
  meanwhile.busyTimes = 3;
  ASSERT_TRUE(replaceWith(path, kNew));
  EXPECT_EQ(meanwhile.busyTimes, 0);
  EXPECT_EQ(readBytes(path), kNew);
  EXPECT_EQ(namesIn(work.path()), std::vector<std::string>{"Document"});
}

// A clean-up elsewhere may remove a new named temporary between its creation and its lock: the save
// sees that its name is gone and makes another.
TEST_F(SafeWrite, TemporaryRemovedBeforeItsLockIsMadeAgain) {
  fileio::testing::allowUnnamedTemporaries(false);
  writeBytes(path, kOld);
  meanwhile = LockMeanwhile();
  meanwhile.removeFile = true;
  fileio::testing::SystemCalls calls = fileio::testing::realSystemCalls();
  calls.flock = &flockWithSomethingMeanwhile;
  fileio::testing::setSystemCalls(calls);
  ASSERT_TRUE(replaceWith(path, kNew));
  EXPECT_FALSE(meanwhile.removeFile);
  EXPECT_EQ(readBytes(path), kNew);
  EXPECT_EQ(namesIn(work.path()), std::vector<std::string>{"Document"});
}

// Between the clean-up's open of a leftover and its lock, another file may take the leftover's name
// (a temporary made under it anew): the lock tested was not that file's, and it stays.
TEST_P(LockRaces, FileThatTookALeftoversNameMeanwhileStays) {
  const std::string leftover = ".Document.saving-Ab12Cd";
  writeBytes(work.file(leftover), "left by a killed save");
  writeBytes(work.file("newcomer"), "a live save's");
  meanwhile.takenName = work.file(leftover);
  meanwhile.newcomer = work.file("newcomer");
  ASSERT_TRUE(replaceWith(path, kNew));
  EXPECT_TRUE(meanwhile.takenName.empty());
  EXPECT_EQ(readBytes(work.file(leftover)), "a live save's");
  EXPECT_EQ(namesIn(work.path()), (std::vector<std::string>{leftover, "Document"}));
}

// File systems whose locks fail. Without locks at all a save goes on unlocked, and leaves every
// leftover alone, since it cannot tell a killed writer's from a live one's. Where an exclusive lock
// needs a descriptor open for writing, as over the network, the clean-up still clears one.
TEST_P(EveryTemporary, SavesGoOnWhereLocksFail) {
  const struct {
    const char* what;
    int (*flock)(int, int);
    int error;
    bool leftoverCleared;
  } cases[] = {{"ENOLCK", &flockWithoutLocks, ENOLCK, false},
               {"EOPNOTSUPP", &flockWithoutLocks, EOPNOTSUPP, false},
               {"EINVAL", &flockWithoutLocks, EINVAL, false},
               {"ENOSYS", &flockWithoutLocks, ENOSYS, false},
               {"lock needs a writable descriptor", &flockNeedingWritableDescriptor, 0, true}};
  const std::string leftover = ".Document.saving-Ab12Cd";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(path, kOld);
    writeBytes(work.file(leftover), "left by a killed save, or a live one's");
    injectedError = c.error;
    fileio::testing::SystemCalls calls = fileio::testing::realSystemCalls();
    calls.flock = c.flock;
    fileio::testing::setSystemCalls(calls);
    for (const std::string& bytes : {kNew, kNew + " again"}) {
      ASSERT_TRUE(replaceWith(path, bytes));
      EXPECT_EQ(readBytes(path), bytes);
    }
    fileio::testing::setSystemCalls(fileio::testing::realSystemCalls());
    std::vector<std::string> left = {"Document"};
    if (!c.leftoverCleared) left.insert(left.begin(), leftover);
    EXPECT_EQ(namesIn(work.path()), left);
    fs::remove(work.file(leftover));
  }
}

int renameError = 0;
int renameat2Failing(int, const char*, int, const char*, unsigned) {
  errno = renameError;
  return -1;
}
int linkError = 0;
int linkFailing(const char*, const char*) {
  errno = linkError;
  return -1;
}

// File systems without a rename that never replaces: a link and the old name's removal do the same;
// where they have no links either, a rename over an empty file created at the free name. Whatever
// stands at the name stays, and a rename that fails over the empty file leaves nothing there.
TEST_F(SafeWrite, RenameWithoutReplacingGoesOnWithoutNoReplaceRenamesOrLinks) {
  const struct {
    const char* what;
    int renameError;  // 0: the system's own call
    int linkError;
  } fileSystems[] = {{"no-replace rename", 0, 0},
                     {"EINVAL, linked", EINVAL, 0},
                     {"ENOSYS, linked", ENOSYS, 0},
                     {"EINVAL, no links: EPERM", EINVAL, EPERM},
                     {"ENOSYS, no links: EOPNOTSUPP", ENOSYS, EOPNOTSUPP},
                     {"EOPNOTSUPP, no links: ENOSYS", EOPNOTSUPP, ENOSYS}};
  const std::string from = work.file("from");
  const std::string to = work.file("to");
  for (const auto& c : fileSystems) {
    SCOPED_TRACE(c.what);
    renameError = c.renameError;
    linkError = c.linkError;
    fileio::testing::SystemCalls calls = fileio::testing::realSystemCalls();
    if (c.renameError) calls.renameat2 = &renameat2Failing;
    if (c.linkError) calls.link = &linkFailing;
    fileio::testing::setSystemCalls(calls);
    writeBytes(from, kOld);
    writeBytes(to, kNew);
    errno = 0;
    EXPECT_FALSE(fileio::renameWithoutReplacing(from, to));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(readBytes(to), kNew);
    EXPECT_EQ(readBytes(from), kOld);

    fs::remove(to);
    ASSERT_TRUE(fileio::renameWithoutReplacing(from, to));
    EXPECT_EQ(readBytes(to), kOld);
    EXPECT_EQ(namesIn(work.path()), std::vector<std::string>{"to"});
    fs::remove(to);
  }

  // A folder gets no link (EPERM, as on a file system without links) and is no file to rename over
  // one: the empty file made for it goes again.
  renameError = EINVAL;
  fileio::testing::SystemCalls calls = fileio::testing::realSystemCalls();
  calls.renameat2 = &renameat2Failing;
  fileio::testing::setSystemCalls(calls);
  fs::create_directories(from + "/inside");
  EXPECT_FALSE(fileio::renameWithoutReplacing(from, to));
  EXPECT_EQ(errno, ENOTDIR);
  EXPECT_EQ(namesIn(work.path()), std::vector<std::string>{"from"});
  EXPECT_TRUE(fs::is_directory(from + "/inside"));
}

// The new file's flush fails (a disk that cannot write it back): it never takes the old file's place.
// A save that asks no flush, as a workspace copy, goes through.
TEST_P(EveryTemporary, FailedFlushKeepsTheOldFile) {
  writeBytes(path, kOld);
  fileio::testing::SystemCalls calls = fileio::testing::realSystemCalls();
  calls.fsync = &fsyncFailing;
  fileio::testing::setSystemCalls(calls);
  EXPECT_FALSE(replaceWith(path, kNew));
  EXPECT_EQ(readBytes(path), kOld);
  EXPECT_EQ(namesIn(work.path()), std::vector<std::string>{"Document"});

  fileio::ReplaceOptions unflushed;
  unflushed.flush = false;
  ASSERT_TRUE(replaceWith(path, kNew, unflushed));
  EXPECT_EQ(readBytes(path), kNew);
}

TEST_P(EveryTemporary, LongestNameGetsATemporaryThatFitsAndIsCleared) {
  // NAME_MAX bytes; the temporary keeps the first 240 of them, here in the middle of the "\xC3\xA9".
  const std::string name = std::string(239, 'n') + "\xC3\xA9" + std::string(NAME_MAX - 241, 'n');
  const std::string longPath = work.file(name);
  writeBytes(longPath, kOld);
  {
    StoppedSave save;
    ASSERT_TRUE(save.start([&] { replaceWith(longPath, kNew); }, named()));
  }
  for (const std::string& left : namesIn(work.path())) {
    if (left == name) continue;
    EXPECT_EQ(left.size(), 1 + 239 + 8 + 6u);
    EXPECT_EQ(left.rfind("." + std::string(239, 'n') + ".saving-", 0), 0u) << left;
  }
  ASSERT_TRUE(replaceWith(longPath, kNew));
  EXPECT_EQ(namesIn(work.path()), std::vector<std::string>{name});
  EXPECT_EQ(readBytes(longPath), kNew);
}

// A folder that refuses new files to nobody, holding a file that nobody may or may not write, with or
// without a second name, under a size limit or not, on a file system that reserves room or not. A
// file of another user's keeps its mode: its mode change is refused and the save goes on.
struct InPlaceCase {
  const char* name;
  bool fallback;
  bool nobodysFile;  // else root's
  bool fileExists;
  bool saved;
  std::string old = kOld;
  bool hardLinked = false;
  rlim_t sizeLimit = RLIM_INFINITY;  // below the new bytes, above the old ones
  bool reservesRoom = true;          // fallocate works
  mode_t oldMode = 0644;
};

void PrintTo(const InPlaceCase& c, std::ostream* out) { *out << c.name; }

class FolderRefusingNewFiles : public SafeWrite, public ::testing::WithParamInterface<InPlaceCase> {};

TEST_P(FolderRefusingNewFiles, WritesInPlaceOnlyWhereAskedAndAllowedAndNeverLosesTheOldBytes) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder that refuses nobody";
  const InPlaceCase& c = GetParam();
  const std::string folder = folderRefusingNobody();
  ASSERT_FALSE(folder.empty());
  const std::string file = folder + "/Document";
  const std::string secondName = folder + "/Second name";
  ino_t before = 0;
  if (c.fileExists) {
    writeBytes(file, c.old);
    if (c.nobodysFile) {
      ASSERT_EQ(::chown(file.c_str(), nobodyUser(), nobodyGroup()), 0);
    }
    ASSERT_EQ(::chmod(file.c_str(), c.oldMode), 0);
    if (c.hardLinked) {
      ASSERT_EQ(::link(file.c_str(), secondName.c_str()), 0);
    }
    before = statOf(file).st_ino;
  }
  if (!c.reservesRoom) {
    fileio::testing::SystemCalls calls = fileio::testing::realSystemCalls();
    calls.fallocate = &fallocateUnsupported;
    fileio::testing::setSystemCalls(calls);
  }

  fileio::ReplaceOptions options;
  options.inPlaceFallback = c.fallback;
  options.mode = 0600;
  options.exactMode = true;
  const std::optional<int> status = runAsNobody([&] {
    if (c.sizeLimit != RLIM_INFINITY) {
      // As on a full disk: writes past the limit fail, with EFBIG.
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{};
      if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return 12;
      limit.rlim_cur = c.sizeLimit;
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 12;
    }
    return replaceWith(file, kNew, options) ? 10 : 11;
  });
  ASSERT_TRUE(status.has_value());
  if (*status == kChildCannotDrop) GTEST_SKIP() << "cannot become nobody here";
  EXPECT_EQ(*status, c.saved ? 10 : 11);

  std::vector<std::string> names;
  if (c.fileExists) names.push_back("Document");
  if (c.hardLinked) names.push_back("Second name");
  EXPECT_EQ(namesIn(folder), names);
  if (!c.fileExists) return;
  EXPECT_EQ(readBytes(file), c.saved ? kNew : c.old);
  if (c.hardLinked) {
    EXPECT_EQ(readBytes(secondName), c.old);
  }
  EXPECT_EQ(statOf(file).st_ino, before);
  if (c.sizeLimit == RLIM_INFINITY) {
    EXPECT_EQ(statOf(file).st_mode & 0777, c.saved && c.nobodysFile ? 0600u : c.oldMode);
  }
}

const rlim_t kLimitBetweenOldAndNew = kOld.size() + 4;

INSTANTIATE_TEST_SUITE_P(
    InPlace, FolderRefusingNewFiles,
    ::testing::Values(InPlaceCase{"WritableFile", true, true, true, true},
                      InPlaceCase{"WritableFileWithoutFallback", false, true, true, false},
                      InPlaceCase{"FileNotWritable", true, false, true, false},
                      InPlaceCase{"NoFile", true, true, false, false},
                      InPlaceCase{"LongerOldFileIsCutToTheNewLength", true, true, true, true, kOld + kOld + kOld},
                      InPlaceCase{"WithoutReservingRoom", true, true, true, true, kOld, false, RLIM_INFINITY, false},
                      InPlaceCase{"SizeLimitBelowTheNewBytes", true, true, true, false, kOld, false,
                                  kLimitBetweenOldAndNew},
                      InPlaceCase{"SizeLimitWithoutReservingRoom", true, true, true, false, kOld, false,
                                  kLimitBetweenOldAndNew, false},
                      InPlaceCase{"HardLinkedFile", true, true, true, false, kOld, true},
                      InPlaceCase{"OtherUsersFileThisUserMayWrite", true, false, true, true, kOld, false,
                                  RLIM_INFINITY, true, 0666}),
    [](const ::testing::TestParamInfo<InPlaceCase>& info) { return std::string(info.param.name); });

// What stands at the path in such a folder but is no regular file is never written in place, nor
// waited on: a FIFO with a reader keeps its mode and its reader gets nothing; one without a reader,
// which a plain open would wait on for ever, is refused at once.
TEST_F(SafeWrite, FifoInAFolderRefusingNewFilesIsNotWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder that refuses nobody";
  const std::string folder = folderRefusingNobody();
  ASSERT_FALSE(folder.empty());
  const std::string fifo = folder + "/Document";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(::chown(fifo.c_str(), nobodyUser(), nobodyGroup()), 0);

  fileio::ReplaceOptions options;
  options.inPlaceFallback = true;
  options.mode = 0600;
  options.exactMode = true;
  for (const bool withReader : {true, false}) {
    SCOPED_TRACE(withReader ? "with a reader" : "without a reader");
    const int reader = withReader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (withReader) {
      ASSERT_GE(reader, 0);
    }
    const std::optional<int> status = runAsNobody([&] { return replaceWith(fifo, kNew, options) ? 10 : 11; });
    char byte = 0;
    const ssize_t got = withReader ? ::read(reader, &byte, 1) : 0;
    if (withReader) ::close(reader);
    ASSERT_TRUE(status.has_value()) << "the FIFO was waited on";
    if (*status == kChildCannotDrop) GTEST_SKIP() << "cannot become nobody here";
    EXPECT_EQ(*status, 11);
    EXPECT_EQ(got, 0) << "the FIFO was written";
    EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));
    EXPECT_EQ(statOf(fifo).st_mode & 0777, 0644u);
  }
}

// A file under another's lease (an NFS server's delegation, a Samba oplock) in such a folder refuses
// a non-blocking open until the lease is given up: it is waited for and written in place, as a plain
// open waits, not refused at once.
TEST_F(SafeWrite, FileUnderALeaseInAFolderRefusingNewFilesIsWaitedForAndWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder that refuses nobody";
  const std::string folder = folderRefusingNobody();
  ASSERT_FALSE(folder.empty());
  const std::string file = folder + "/Document";
  writeBytes(file, kOld);
  ASSERT_EQ(::chown(file.c_str(), nobodyUser(), nobodyGroup()), 0);
  const ino_t before = statOf(file).st_ino;
  LeaseHolder holder;
  if (!holder.start(file, true)) GTEST_SKIP() << "no lease can be taken here";

  fileio::ReplaceOptions options;
  options.inPlaceFallback = true;
  const std::optional<int> status = runAsNobody([&] { return replaceWith(file, kNew, options) ? 10 : 11; });
  ASSERT_TRUE(status.has_value());
  if (*status == kChildCannotDrop) GTEST_SKIP() << "cannot become nobody here";
  EXPECT_EQ(*status, 10) << "refused at once";
  EXPECT_EQ(readBytes(file), kNew);
  EXPECT_EQ(statOf(file).st_ino, before);
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"Document"});
}

// The kernel follows at most 40 links in a path, and so does a chain's resolution: one link more is
// a loop as far as both can tell.
TEST_F(SafeWrite, ChainOfFortyLinksIsFollowedAndOneMoreIsRefused) {
  writeBytes(work.file("real"), kOld);
  for (const int length : {40, 41}) {
    SCOPED_TRACE(std::to_string(length) + " links");
    const std::string chain = work.file("chain of " + std::to_string(length));
    ASSERT_EQ(::mkdir(chain.c_str(), 0755), 0);
    for (int link = 1; link <= length; ++link) {
      const std::string target = link < length ? std::to_string(link + 1) : "../real";
      ASSERT_EQ(::symlink(target.c_str(), (chain + "/" + std::to_string(link)).c_str()), 0);
    }
    const bool followed = length <= 40;
    const int kernelOpen = ::open((chain + "/1").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(kernelOpen >= 0, followed);
    if (kernelOpen >= 0) ::close(kernelOpen);

    std::string target;
    errno = 0;
    EXPECT_EQ(fileio::resolveLinkChain(chain + "/1", target), followed);
    if (followed) {
      EXPECT_EQ(target, chain + "/../real");
    } else {
      EXPECT_EQ(errno, ELOOP);
    }
    fileio::ReplaceOptions options;
    options.followLinks = true;
    EXPECT_EQ(replaceWith(chain + "/1", kNew, options), followed);
    EXPECT_EQ(readBytes(work.file("real")), followed ? kNew : kOld);
    writeBytes(work.file("real"), kOld);
  }
}

}  // namespace
}  // namespace typecove_test
