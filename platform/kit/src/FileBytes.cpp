#include "FileBytes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "hdicore/FileServices.h"

namespace hdi {
namespace core {

FileRead readFile(const std::string& path, std::string& bytes, uint64_t maxBytes) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileRead::Unreadable;
  struct stat info;
  FileRead result = FileRead::Unreadable;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    result = static_cast<uint64_t>(info.st_size) > maxBytes ? FileRead::TooLarge : FileRead::Read;
  }
  std::string contents;
  if (result == FileRead::Read) {
    try {
      contents.resize(static_cast<size_t>(info.st_size));
    } catch (const std::bad_alloc&) {
      result = FileRead::Unreadable;
    } catch (const std::length_error&) {
      result = FileRead::Unreadable;
    }
  }
  size_t done = 0;
  while (result == FileRead::Read && done < contents.size()) {
    const ssize_t got = ::read(fd, &contents[done], contents.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) result = FileRead::Unreadable;  // an error, or the file shrank under us
    else done += static_cast<size_t>(got);
  }
  ::close(fd);
  if (result == FileRead::Read) bytes.swap(contents);
  return result;
}

namespace internal {

namespace {

bool writeAll(int fd, const std::string& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count > 0) {
      written += static_cast<size_t>(count);
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

bool writeWholeFile(const std::string& path, const std::string& bytes, mode_t mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = writeAll(fd, bytes);
  if (::close(fd) != 0) ok = false;
  return ok;
}

bool replaceWholeFile(const std::string& path, const std::string& bytes, mode_t mode) {
  // A name of its own beside the file, so that the rename stays within one file system.
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace internal
}  // namespace core
}  // namespace hdi
