#include "WholeFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "LargeBuffers.h"
#include "fileio/RegularFile.h"

namespace aihost {

const char kTooLargeForMemory[] = "too large to hold in memory";

FileRead readWholeFile(const std::string& path, std::string& text) {
  FileRead result;
  struct stat info;
  errno = 0;
  const int fd = fileio::openRegularFile(path, info);
  if (fd < 0) {
    result.error = errno;
    // Nothing refused by the system: what stands there opened, but is no regular file.
    result.why = result.error ? std::strerror(result.error) : "not a regular file";
    return result;
  }
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  if (size > kMaxFileBytes) {
    ::close(fd);
    result.why = "too large (" + std::to_string(size) + " bytes; the host reads files of at most " +
                 std::to_string(kMaxFileBytes) + " bytes)";
    return result;
  }
  try {
    text.clear();
    reserveLarge(text, size);
    text.resize(size);
  } catch (const std::bad_alloc&) {
    ::close(fd);
    result.why = kTooLargeForMemory;
    return result;
  }
  errno = 0;
  result.read = fileio::readAll(fd, &text[0], text.size());
  result.error = result.read ? 0 : errno;
  ::close(fd);
  if (!result.read) {
    text.clear();
    // No error from the system: the file ended before the size it had when it was opened.
    result.why = result.error ? std::strerror(result.error) : "it changed while it was read";
  }
  return result;
}

std::string becauseOf(int error) { return error ? std::string(": ") + std::strerror(error) : std::string(); }

}  // namespace aihost
