#include "fileio/RegularFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace fileio {

int openRegularFile(const std::string& path, struct stat& info) {
  // Without O_NONBLOCK opening a FIFO waits for a writer, for ever if none comes.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // A regular file under a lease (an NFS server's delegation, a Samba oplock) refuses a non-blocking
  // open until the lease is broken: that is waited for. A FIFO never answers so.
  if (fd < 0 && errno == EAGAIN && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
    fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  }
  if (fd < 0) return -1;
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool readAll(int fd, void* bytes, size_t size) {
  char* next = static_cast<char*>(bytes);
  size_t left = size;
  while (left > 0) {
    const ssize_t got = ::read(fd, next, left);
    if (got > 0) {
      next += got;
      left -= static_cast<size_t>(got);
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace fileio
