/*
 * Opens or creates a regular lock file without following a link at its name, then takes an
 * exclusive flock on it, calling the waiting callback only when another holder makes it wait.
 */
#include "fileio/LockFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "SystemCalls.h"
#include "fileio/RegularFile.h"

namespace fileio {

namespace {

int openOrCreate(const std::string& path, int access, mode_t mode) {
  return openWaitingOnlyForLeases(path, access | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
}

}  // namespace

int openLockFile(const std::string& path, mode_t mode) {
  int fd = openOrCreate(path, O_RDWR, mode);
  // Read-only is enough for flock, so a file this user may not write can still be locked.
  if (fd < 0 && errno == EACCES) fd = openOrCreate(path, O_RDONLY, mode);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return fd;
  // A second fstat tells why: its errno, EISDIR for a folder, else EINVAL.
  const int error = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  ::close(fd);
  errno = error;
  return -1;
}

LockOutcome lockExclusively(int fd, const std::function<void()>& waiting) {
  const auto flock = detail::systemCalls().flock;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return LockOutcome::Held;
  if (errno == EWOULDBLOCK) {
    if (waiting) waiting();
    int taken;
    // A signal interrupting the blocking wait only restarts it.
    while ((taken = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (taken == 0) return LockOutcome::Held;
  }
  return detail::locksUnsupported(errno) ? LockOutcome::Unsupported : LockOutcome::Failed;
}

}  // namespace fileio
