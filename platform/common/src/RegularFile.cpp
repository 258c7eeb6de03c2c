#include "fileio/RegularFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>

namespace fileio {

int openWaitingOnlyForLeases(const std::string& path, int flags, mode_t mode) {
  // Without O_NONBLOCK opening a FIFO waits for the other end, for ever if none comes.
  int fd = ::open(path.c_str(), flags | O_NONBLOCK, mode);
  if (fd >= 0 || errno != EAGAIN) return fd;
  // A regular file under a lease (an NFS server's delegation, a Samba oplock) refuses a non-blocking
  // open until the lease is broken: that is waited for. A FIFO never answers so.
  struct stat info;
  const int found = (flags & O_NOFOLLOW) ? ::lstat(path.c_str(), &info) : ::stat(path.c_str(), &info);
  if (found == 0 && S_ISREG(info.st_mode)) return ::open(path.c_str(), flags, mode);
  errno = EAGAIN;
  return -1;
}

int openRegularFile(const std::string& path, struct stat& info) {
  const int fd = openWaitingOnlyForLeases(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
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

WholeRead readWholeFile(const std::string& path, std::string& bytes, uint64_t maxBytes,
                        void (*reserve)(std::string& bytes, size_t size)) {
  bytes.clear();
  WholeRead result;
  struct stat info;
  // openRegularFile sets no errno when what it opened is no regular file.
  errno = 0;
  const int fd = openRegularFile(path, info);
  if (fd < 0) {
    result.error = errno;
    result.outcome = result.error ? WholeReadOutcome::CannotOpen : WholeReadOutcome::NotRegular;
    return result;
  }
  result.size = static_cast<uint64_t>(info.st_size);
  std::string contents;
  if (result.size > maxBytes) {
    result.outcome = WholeReadOutcome::TooLarge;
  } else {
    try {
      if (reserve) reserve(contents, static_cast<size_t>(result.size));
      contents.resize(static_cast<size_t>(result.size));
      errno = 0;
      const bool whole = readAll(fd, &contents[0], contents.size());
      result.outcome = whole ? WholeReadOutcome::Read : WholeReadOutcome::CutShort;
      result.error = whole ? 0 : errno;
    } catch (const std::bad_alloc&) {
      result.outcome = WholeReadOutcome::OutOfMemory;
    } catch (const std::length_error&) {
      result.outcome = WholeReadOutcome::OutOfMemory;
    }
  }
  ::close(fd);
  if (result.outcome == WholeReadOutcome::Read) bytes.swap(contents);
  return result;
}

}  // namespace fileio
