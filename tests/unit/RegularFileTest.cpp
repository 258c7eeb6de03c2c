// Opening a file to read it whole: a file under a lease is waited for, and a read that meets the
// file's end early fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "ChildProcess.h"
#include "TempFolder.h"
#include "fileio/RegularFile.h"

namespace typecove_test {
namespace {

// A child that holds a write lease on path, the kind an NFS server's delegation or a Samba oplock
// is, and gives it up a moment after another process's open asks it to.
class LeaseHolder {
 public:
  // False when no lease can be taken here.
  bool start(const std::string& path) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return false;
    child_ = ::fork();
    if (child_ < 0) return false;
    if (child_ == 0) {
      ::close(ready[0]);
      sigset_t breaking;
      sigemptyset(&breaking);
      sigaddset(&breaking, SIGIO);
      sigprocmask(SIG_BLOCK, &breaking, nullptr);
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      const char held = fd >= 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0 ? 1 : 0;
      if (::write(ready[1], &held, 1) != 1 || !held) ::_exit(1);
      const timespec bound{kChildTimeoutMs / 1000, 0};
      sigtimedwait(&breaking, nullptr, &bound);  // the kernel's notice that an open waits
      const timespec moment{0, 100 * 1000 * 1000};
      nanosleep(&moment, nullptr);
      ::fcntl(fd, F_SETLEASE, F_UNLCK);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char held = 0;
    const bool started = ::read(ready[0], &held, 1) == 1 && held == 1;
    ::close(ready[0]);
    return started;
  }

  ~LeaseHolder() {
    if (child_ > 0) detail::killAndReap(child_);
  }

 private:
  pid_t child_ = -1;
};

TEST(RegularFile, FileUnderALeaseIsWaitedForUntilTheLeaseIsGivenUp) {
  TempFolder work;
  const std::string path = work.file("Leased");
  writeBytes(path, "the leased file's bytes");
  LeaseHolder holder;
  if (!holder.start(path)) GTEST_SKIP() << "no lease can be taken here";

  struct stat info;
  const int fd = fileio::openRegularFile(path, info);
  ASSERT_GE(fd, 0) << "refused at once: " << std::strerror(errno);
  std::string bytes(static_cast<size_t>(info.st_size), '\0');
  EXPECT_TRUE(fileio::readAll(fd, &bytes[0], bytes.size()));
  ::close(fd);
  EXPECT_EQ(bytes, "the leased file's bytes");
}

// Sized from the file, a read of one byte more meets the end first: that is no whole read.
TEST(RegularFile, ReadAllFailsWhenTheFileEndsBeforeTheSizeAsked) {
  TempFolder work;
  const std::string path = work.file("Short");
  writeBytes(path, "12345");
  struct stat info;
  const int fd = fileio::openRegularFile(path, info);
  ASSERT_GE(fd, 0);
  char bytes[6] = {};
  EXPECT_FALSE(fileio::readAll(fd, bytes, sizeof bytes));
  ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
  EXPECT_TRUE(fileio::readAll(fd, bytes, 5));
  EXPECT_EQ(std::string(bytes, 5), "12345");
  EXPECT_TRUE(fileio::readAll(fd, bytes, 0));
  ::close(fd);
}

}  // namespace
}  // namespace typecove_test
