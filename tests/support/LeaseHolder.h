// A child that holds a write lease on a file, the kind an NFS server's delegation or a Samba oplock
// is, and gives it up a moment after another process's open asks it to.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "ChildProcess.h"

namespace typecove_test {

class LeaseHolder {
 public:
  LeaseHolder() = default;
  ~LeaseHolder() {
    if (child_ > 0) detail::killAndReap(child_);
  }
  LeaseHolder(const LeaseHolder&) = delete;
  LeaseHolder& operator=(const LeaseHolder&) = delete;

  // False when no lease can be taken here. asNobody: the child becomes nobody first, so that it may
  // take a lease on a file of nobody's without the privilege to take one on any file.
  bool start(const std::string& path, bool asNobody = false) {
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
      const int fd = !asNobody || becomeNobody() ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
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

 private:
  pid_t child_ = -1;
};

}  // namespace typecove_test
