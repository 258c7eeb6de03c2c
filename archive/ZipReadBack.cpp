#include "ZipReadBack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tcove {

ZipReadBack readZipForRecord(const std::string& path, std::vector<char>& bytes) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ZipReadBack::Unreadable;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return ZipReadBack::Unreadable;
  }
  if (static_cast<uint64_t>(info.st_size) > kMaxRecordZipBytes) {
    ::close(fd);
    return ZipReadBack::TooLarge;
  }
  std::vector<char> contents(static_cast<size_t>(info.st_size));
  size_t done = 0;
  bool ok = true;
  while (ok && done < contents.size()) {
    const ssize_t got = ::read(fd, contents.data() + done, contents.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) ok = false;  // an error, or the file shrank under us
    else done += static_cast<size_t>(got);
  }
  ::close(fd);
  if (!ok) return ZipReadBack::Unreadable;
  bytes.swap(contents);
  return ZipReadBack::Read;
}

}  // namespace tcove
