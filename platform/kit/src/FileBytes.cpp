#include "FileBytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>

#include "fileio/RegularFile.h"
#include "fileio/SafeWrite.h"
#include "hdicore/FileServices.h"

namespace hdi {
namespace core {

FileRead readFile(const std::string& path, std::string& bytes, uint64_t maxBytes) {
  bytes.clear();
  struct stat info;
  const int fd = fileio::openRegularFile(path, info);
  if (fd < 0) return FileRead::Unreadable;
  FileRead result = static_cast<uint64_t>(info.st_size) > maxBytes ? FileRead::TooLarge : FileRead::Read;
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

bool writeWholeFile(const std::string& path, const std::string& bytes, mode_t mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = fileio::writeAll(fd, bytes.data(), bytes.size());
  if (::close(fd) != 0) ok = false;
  return ok;
}

}  // namespace internal
}  // namespace core
}  // namespace hdi
