// A host that starts the plug-in takes its user folder for as long as it lives: an exclusive lock on
// "aihost/user-folder.lock" in its data folder. Hosts of one process share it; a file system without
// locks lets the host go on; nothing standing at the lock file's name is followed or replaced.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "HostFixturePlugin.h"
#include "fileio/SafeWriteTesting.h"

namespace typecove_test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

std::string lockFileOf(const TempFolder& home) { return home.file("aihost/user-folder.lock"); }

std::string waitingNote(const TempFolder& home) {
  return "another host is running on the user folder \"" + home.file("aihost/User Folder/") +
         "\"; waiting until it ends";
}

// True when an open of its own cannot take the lock on path: someone holds it.
bool heldByAnother(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// A host on options with the fixture plug-in, started.
struct StartedHost {
  StartedHost(const aihost::HostOptions& options, const HostFixturePlugin& plugin) : host(options) {
    plugin.loadInto(host);
    host.start();
  }
  ~StartedHost() {
    if (host.started()) host.quit();
  }
  aihost::Host host;
};

// Runs a program that goes on after this process's hosts: it must keep no lock of theirs. Returns once
// the program runs (its copy of this process's descriptors closed or kept as exec leaves them).
pid_t startSleeper() {
  int started[2];
  if (::pipe2(started, O_CLOEXEC) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(started[1]);
  char byte = 0;
  while (::read(started[0], &byte, 1) < 0 && errno == EINTR) {
  }
  ::close(started[0]);
  return child;
}

void stop(pid_t child) {
  if (child <= 0) return;
  ::kill(child, SIGKILL);
  int ignored = 0;
  ::waitpid(child, &ignored, 0);
}

TEST(HostUserFolderLock, AStartedHostHoldsItsUserFolderUntilItGoesSharedWithTheHostsOfItsProcess) {
  TempFolder home;
  TempFolder elsewhere;
  HostFixturePlugin plugin;
  const std::string lockFile = lockFileOf(home);
  {
    aihost::Host idle(hostOptions(home));
    plugin.loadInto(idle);
    EXPECT_FALSE(fs::exists(lockFile)) << "a host that never starts the plug-in takes nothing";
  }
  // The same data folder through a link: another spelling of one home.
  const std::string linked = elsewhere.file("home");
  fs::create_directory_symlink(home.path(), linked);

  // In a child: a second host waiting on the first would hang.
  const std::optional<int> outcome = runInChild([&] {
    pid_t sleeper = -1;
    {
      StartedHost first(hostOptions(home), plugin);
      struct stat info;
      if (::stat(lockFile.c_str(), &info) != 0 || (info.st_mode & 0777) != 0600) return 1;
      if (!heldByAnother(lockFile)) return 2;
      aihost::HostOptions options = hostOptions(home);
      options.home = linked;
      {
        StartedHost second(options, plugin);
        if (!second.host.notes().empty()) return 3;
      }
      if (!heldByAnother(lockFile) || !first.host.notes().empty()) return 4;
      sleeper = startSleeper();
    }
    const bool freed = !heldByAnother(lockFile);
    stop(sleeper);
    return freed ? kChildPassed : 5;
  });
  EXPECT_EQ(outcome, std::optional<int>(kChildPassed))
      << "none: the second host waited; 1: no lock file of mode 0600; 2: not locked; 3: the second host told "
         "something; 4: the second host's end freed the first's lock; 5: still locked after the hosts went";
}

// The replies flock gives in turn, for the seam; past the last one a call fails.
std::vector<int> gFlockReplies;
size_t gFlockCalls = 0;

int scriptedFlock(int, int) {
  const int reply = gFlockCalls < gFlockReplies.size() ? gFlockReplies[gFlockCalls] : EBADF;
  ++gFlockCalls;
  errno = reply;
  return reply == 0 ? 0 : -1;
}

TEST(HostUserFolderLock, AHostWaitsOnlyWhileAnotherHoldsTheLockAndGoesOnWhereTheFileSystemHasNone) {
  const struct {
    const char* what;
    std::vector<int> replies;  // flock's, the first to the try that does not wait
    bool waits;
  } cases[] = {
      {"another host holds it", {EWOULDBLOCK, 0}, true},
      {"the wait is interrupted", {EWOULDBLOCK, EINTR, 0}, true},
      {"no locks: ENOLCK", {ENOLCK}, false},
      {"no locks: EOPNOTSUPP", {EOPNOTSUPP}, false},
      {"no locks: ENOLCK once waiting", {EWOULDBLOCK, ENOLCK}, true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    TempFolder home;
    HostFixturePlugin plugin;
    const std::optional<int> outcome = runInChild([&] {
      fileio::testing::SystemCalls calls = fileio::testing::realSystemCalls();
      calls.flock = &scriptedFlock;
      fileio::testing::setSystemCalls(calls);
      gFlockReplies = test.replies;
      StartedHost host(hostOptions(home), plugin);
      if (!host.host.started()) return 1;
      if (host.host.notes() != (test.waits ? Lines{waitingNote(home)} : Lines{})) return 2;
      return gFlockCalls == test.replies.size() ? kChildPassed : 3;
    });
    EXPECT_EQ(outcome, std::optional<int>(kChildPassed))
        << "none: hung; 1: not started; 2: told other than the wait; 3: flock asked other than expected";
  }
}

// What stands at the lock file's name stays as it is: a link is not followed, a folder not entered; a
// file there is locked as it is.
TEST(HostUserFolderLock, WhatStandsAtTheLockFilesNameIsNeitherFollowedNorReplaced) {
  const struct {
    const char* what;
    // Puts something at the lock file's name; outside is a folder of the test's.
    std::function<void(const std::string& lockFile, const std::string& outside)> make;
    const char* reason;  // why the user folder is not locked; none when it is
  } cases[] = {
      {"a link to a file elsewhere",
       [](const std::string& lockFile, const std::string& outside) {
         writeBytes(outside + "/file", "someone's file");
         fs::create_symlink(outside + "/file", lockFile);
       },
       "Too many levels of symbolic links"},
      {"a link to nothing",
       [](const std::string& lockFile, const std::string& outside) {
         fs::create_symlink(outside + "/missing", lockFile);
       },
       "Too many levels of symbolic links"},
      {"a folder", [](const std::string& lockFile, const std::string&) { fs::create_directory(lockFile); },
       "Is a directory"},
      {"a FIFO", [](const std::string& lockFile, const std::string&) { ::mkfifo(lockFile.c_str(), 0600); },
       "not a regular file"},
      {"a file the user put there",
       [](const std::string& lockFile, const std::string&) {
         writeBytes(lockFile, "the user's");
         fs::permissions(lockFile, fs::perms(0644));
       },
       nullptr},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    TempFolder home;
    TempFolder outside;
    const std::string lockFile = lockFileOf(home);
    fs::create_directories(home.file("aihost"));
    test.make(lockFile, outside.path());
    struct stat before;
    ASSERT_EQ(::lstat(lockFile.c_str(), &before), 0);
    const Lines outsideBefore = namesIn(outside.path());

    HostFixturePlugin plugin;
    const std::optional<int> outcome = runInChild([&] {
      StartedHost host(hostOptions(home), plugin);
      const std::string note = "the user folder \"" + home.file("aihost/User Folder/") + "\" is not locked (" +
                               lockFile + ": " + (test.reason ? test.reason : "") +
                               "); other hosts on this data folder may use it at the same time";
      const Lines expected = test.reason ? Lines{note} : Lines{};
      if (!host.host.started() || host.host.notes() != expected) return 1;
      return test.reason || heldByAnother(lockFile) ? kChildPassed : 2;
    });
    EXPECT_EQ(outcome, std::optional<int>(kChildPassed)) << "none: hung; 1: told other than expected; 2: not locked";

    struct stat after;
    ASSERT_EQ(::lstat(lockFile.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(namesIn(outside.path()), outsideBefore);
    if (fs::exists(outside.file("file"))) {
      EXPECT_EQ(readBytes(outside.file("file")), "someone's file");
    }
    if (S_ISREG(after.st_mode)) {
      EXPECT_EQ(readBytes(lockFile), "the user's");
    }
  }
}

// A lock file another writer made, which this user may read but not write (an administrator's, say): it
// is opened to read, and that open takes the lock all the same.
TEST(HostUserFolderLock, ALockFileThisUserMayOnlyReadIsLockedAllTheSame) {
  TempFolder home;
  fs::create_directories(home.file("aihost"));
  const std::string lockFile = lockFileOf(home);
  writeBytes(lockFile, "");
  fs::permissions(lockFile, fs::perms(0644));  // root's, as the tests run
  for (const auto& entry : fs::recursive_directory_iterator(home.path())) {
    if (entry.path() != lockFile) ASSERT_EQ(::lchown(entry.path().c_str(), nobodyUser(), nobodyGroup()), 0);
  }
  ASSERT_EQ(::chown(home.path().c_str(), nobodyUser(), nobodyGroup()), 0);

  HostFixturePlugin plugin;
  const std::optional<int> outcome = runAsNobody([&] {
    if (::access(lockFile.c_str(), W_OK) == 0) return 3;
    StartedHost host(hostOptions(home), plugin);
    if (!host.host.started() || !host.host.notes().empty()) return 1;
    return heldByAnother(lockFile) ? kChildPassed : 2;
  });
  if (outcome == std::optional<int>(kChildCannotDrop)) GTEST_SKIP() << "this process cannot become nobody";
  EXPECT_EQ(outcome, std::optional<int>(kChildPassed))
      << "none: hung; 1: not started, or told something; 2: not locked; 3: nobody may write the file";
}

}  // namespace
}  // namespace typecove_test
