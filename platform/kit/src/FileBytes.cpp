/*
 * Reads whole files through fileio, folding its outcomes into three results, and writes whole
 * files with plain open, write and close.
 */
#include "FileBytes.h"

#include <fcntl.h>
#include <unistd.h>

#include "fileio/RegularFile.h"
#include "fileio/SafeWrite.h"
#include "hdicore/FileServices.h"

namespace hdi {
namespace core {

FileRead readFile(const std::string& path, std::string& bytes, uint64_t maxBytes) {
  switch (fileio::readWholeFile(path, bytes, maxBytes).outcome) {
    case fileio::WholeReadOutcome::Read: return FileRead::Read;
    case fileio::WholeReadOutcome::TooLarge: return FileRead::TooLarge;
    // Every other outcome is reported as Unreadable.
    default: return FileRead::Unreadable;
  }
}

namespace internal {

bool writeWholeFile(const std::string& path, const std::string& bytes, mode_t mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = fileio::writeAll(fd, bytes.data(), bytes.size());
  // A failing close also makes the write fail, even when every byte was written.
  if (::close(fd) != 0) ok = false;
  return ok;
}

}  // namespace internal
}  // namespace core
}  // namespace hdi
