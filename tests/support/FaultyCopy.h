// The system calls of the kit's file copy, faulty on demand: the kernel's copy stops early or fails,
// a read fails part way. A disk that fails a read, or a file system whose kernel copy stops short,
// cannot be made on demand; these stand in for them.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>

#include "FileCopy.h"

namespace typecove_test {

class FaultyCopy {
 public:
  struct Plan {
    size_t kernelBytes = 0;  // copy_file_range copies this much, then answers 0 (error 0) or fails
    int kernelError = 0;
    size_t readBytes = SIZE_MAX;  // reads give this much, then fail with EIO
    std::string onlyFile;         // the one source these faults hit; every source when empty
  };

  // From now on copies follow plan; false when onlyFile names no file.
  static bool install(const Plan& plan) {
    state() = State{plan, 0, 0, 0, 0};
    if (!plan.onlyFile.empty()) {
      struct stat info;
      if (::stat(plan.onlyFile.c_str(), &info) != 0) return false;
      state().device = info.st_dev;
      state().inode = info.st_ino;
    }
    hdi::core::internal::copyCalls() = {&copyRange, &read};
    return true;
  }

  static void remove() { hdi::core::internal::copyCalls() = hdi::core::internal::systemCopyCalls(); }

 private:
  struct State {
    Plan plan;
    dev_t device;
    ino_t inode;
    size_t kernelCopied;
    size_t read;
  };
  static State& state() {
    static State current;
    return current;
  }

  static bool aimedAt(int fd) {
    if (state().plan.onlyFile.empty()) return true;
    struct stat info;
    return ::fstat(fd, &info) == 0 && info.st_dev == state().device && info.st_ino == state().inode;
  }

  static ssize_t copyRange(int in, int out, size_t length) {
    State& s = state();
    if (aimedAt(in)) {
      if (s.kernelCopied >= s.plan.kernelBytes) {
        errno = s.plan.kernelError;
        return s.plan.kernelError == 0 ? 0 : -1;
      }
      length = std::min(length, s.plan.kernelBytes - s.kernelCopied);
    }
    const ssize_t count = ::copy_file_range(in, nullptr, out, nullptr, length, 0);
    if (count > 0 && aimedAt(in)) s.kernelCopied += static_cast<size_t>(count);
    return count;
  }

  static ssize_t read(int fd, void* buffer, size_t length) {
    State& s = state();
    if (!aimedAt(fd)) return ::read(fd, buffer, length);
    if (s.read >= s.plan.readBytes) {
      errno = EIO;
      return -1;
    }
    const ssize_t count = ::read(fd, buffer, std::min(length, s.plan.readBytes - s.read));
    if (count > 0) s.read += static_cast<size_t>(count);
    return count;
  }
};

}  // namespace typecove_test
