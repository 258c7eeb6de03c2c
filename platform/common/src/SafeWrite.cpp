#include "fileio/SafeWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Temporary.h"
#include "fileio/SafeWriteTesting.h"

namespace fileio {

namespace {

bool unnamedTemporariesAllowed = true;
void (*afterWriteHook)() = nullptr;

// Why a folder would not take a new file while a file in it may still be written.
bool refusesNewFiles(int error) { return error == EACCES || error == EPERM || error == EROFS || error == EDQUOT; }

// Gives the new file its mode, its contents and, when asked, its place on disk.
bool fill(int fd, const ReplaceOptions& options, const std::function<bool(int fd)>& write) {
  if (options.exactMode && ::fchmod(fd, options.mode) != 0) return false;
  if (!write(fd)) return false;
  if (afterWriteHook) afterWriteHook();
  return !options.flush || ::fsync(fd) == 0;
}

// The plain save: create or truncate, write, close. Only a regular file is written.
bool writeInPlace(const std::string& path, const ReplaceOptions& options, const std::function<bool(int fd)>& write) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                        options.mode);
  if (fd < 0) return false;
  struct stat info;
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::fcntl(fd, F_SETFL, 0) == 0;
  if (ok && options.exactMode) (void)::fchmod(fd, options.mode);  // another user's file keeps its mode
  ok = ok && write(fd) && (!options.flush || ::fsync(fd) == 0);
  return ::close(fd) == 0 && ok;
}

}  // namespace

bool replaceFile(const std::string& path, const ReplaceOptions& options, const std::function<bool(int fd)>& write) {
  std::string target = path;
  if (options.followLinks && !resolveLinkChain(path, target)) return false;
  detail::Temporary temporary(target);
  if (!temporary.hasTarget()) return false;
  temporary.clearAbandoned();

  if (unnamedTemporariesAllowed && temporary.openUnnamed(options.mode)) {
    if (!fill(temporary.fd(), options, write)) return false;
    if (temporary.nameUnnamed()) return temporary.renameOverTarget();
    // Not linkable here: written again under a name from the start.
  }
  if (!temporary.createNamed(options.mode)) {
    return options.inPlaceFallback && refusesNewFiles(errno) && writeInPlace(target, options, write);
  }
  return fill(temporary.fd(), options, write) && temporary.renameOverTarget();
}

bool replaceFile(const std::string& path, const ReplaceOptions& options, const void* bytes, size_t size) {
  return replaceFile(path, options, [bytes, size](int fd) { return writeAll(fd, bytes, size); });
}

bool writeAll(int fd, const void* bytes, size_t size) {
  const char* next = static_cast<const char*>(bytes);
  size_t left = size;
  while (left > 0) {
    const ssize_t count = ::write(fd, next, left);
    if (count > 0) {
      next += count;
      left -= static_cast<size_t>(count);
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

namespace testing {

void allowUnnamedTemporaries(bool allowed) { unnamedTemporariesAllowed = allowed; }

void setAfterWriteHook(void (*hook)()) { afterWriteHook = hook; }

}  // namespace testing

}  // namespace fileio
