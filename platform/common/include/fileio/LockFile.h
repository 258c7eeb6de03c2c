// A lock a process holds for as long as it runs: an exclusive flock on a file of its own, which goes
// with the process however that ends, a kill included. Plain POSIX.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace fileio {

// Opens the lock file at path to lock it, read and write where its mode lets this user (an exclusive
// lock over the network may need that), else read only. Created with mode (under the umask) where
// nothing stands at path; a file already there is used as it is, never truncated or replaced. A link at
// path is not followed (ELOOP, dangling or not), and what is no regular file is refused: a folder
// (EISDIR), a FIFO or a device (EINVAL), the latter without waiting on it. The descriptor is closed on
// exec, so that no program this process starts keeps the lock after it. -1 with errno on failure.
int openLockFile(const std::string& path, mode_t mode);

// How taking a lock went.
enum class LockOutcome {
  Held,         // this descriptor holds the exclusive lock
  Unsupported,  // the file system has no locks (ENOLCK, EOPNOTSUPP...): nothing is held, nor waited for
  Failed,       // errno says why
};

// Takes the exclusive lock on fd. While another holds it, waiting is called once and the lock is
// waited for, as long as that takes.
LockOutcome lockExclusively(int fd, const std::function<void()>& waiting);

}  // namespace fileio
