#include "FileBytes.h"

#include <fcntl.h>
#include <unistd.h>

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
  if (result == FileRead::Read && !fileio::readAll(fd, &contents[0], contents.size())) result = FileRead::Unreadable;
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
