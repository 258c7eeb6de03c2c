#include "fileio/SafeWrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "SystemCalls.h"
#include "Temporary.h"
#include "fileio/RegularFile.h"
#include "fileio/SafeWriteTesting.h"

namespace fileio {

namespace {

bool unnamedTemporariesAllowed = true;
void (*beforeRenameHook)() = nullptr;

int systemFallocate(int fd, int mode, off_t offset, off_t length) { return ::fallocate(fd, mode, offset, length); }

constexpr testing::SystemCalls kRealCalls = {&::flock, &::fchmod, &::fsync, &systemFallocate, &::renameat2,
                                           &::link};
testing::SystemCalls currentCalls = kRealCalls;

// The bytes of a save, where they are known before it writes.
struct Bytes {
  const void* data;
  size_t size;
};

// Why a folder would not take a new file while a file in it may still be written.
bool refusesNewFiles(int error) { return error == EACCES || error == EPERM || error == EROFS || error == EDQUOT; }

// The new file was created with the mode asked, under the umask: it is widened to exactly that mode
// where asked. A file system that keeps fixed modes refuses; the file then stays narrower than asked,
// never wider, and the save goes on.
void widenToExactMode(int fd, mode_t mode) {
  struct stat info;
  if (::fstat(fd, &info) == 0 && (info.st_mode & 07777) != mode) (void)detail::systemCalls().fchmod(fd, mode);
}

// Gives the new file its mode, its contents and, when asked, its place on disk.
bool fill(int fd, const ReplaceOptions& options, const std::function<bool(int fd)>& write) {
  if (options.exactMode) widenToExactMode(fd, options.mode);
  if (!write(fd)) return false;
  return !options.flush || detail::systemCalls().fsync(fd) == 0;
}

bool renameOverTarget(detail::Temporary& temporary) {
  if (beforeRenameHook) beforeRenameHook();
  return temporary.renameOverTarget();
}

// Writes zeros into fd from offset up to end, and leaves it at its start again.
bool writeZeros(int fd, off_t offset, off_t end) {
  static const char kZeros[65536] = {};
  if (::lseek(fd, offset, SEEK_SET) != offset) return false;
  for (; offset < end; offset += static_cast<off_t>(sizeof kZeros)) {
    if (!writeAll(fd, kZeros, static_cast<size_t>(std::min<off_t>(end - offset, sizeof kZeros)))) return false;
  }
  return ::lseek(fd, 0, SEEK_SET) == 0;
}

// Makes sure the file has the blocks for size bytes before the first of its old bytes is overwritten,
// so that a full disk or a size limit fails here, the old bytes whole and the file cut back to its
// old length. Where the file system cannot reserve room, the blocks of the old bytes are there
// already and what the new bytes need past them is written as zeros.
bool reserveRoom(int fd, off_t oldSize, size_t size) {
  const off_t newSize = static_cast<off_t>(size);
  if (newSize == 0) return true;
  bool reserved = detail::systemCalls().fallocate(fd, 0, 0, newSize) == 0;
  if (!reserved && errno == EOPNOTSUPP) reserved = newSize <= oldSize || writeZeros(fd, oldSize, newSize);
  if (!reserved) (void)::ftruncate(fd, oldSize);
  return reserved;
}

// The save of a folder that refuses new files: the old file is overwritten from its start and cut to
// the new length. Only a regular file with one link: a FIFO or device is no file to keep, and a hard
// link would carry the bytes into another name's file.
bool writeInPlace(const std::string& path, const ReplaceOptions& options, const Bytes& bytes) {
  const int fd = openWaitingOnlyForLeases(path, O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 && ::fcntl(fd, F_SETFL, 0) == 0;
  // Before the new bytes go in; another user's file keeps its mode.
  if (ok && options.exactMode) (void)detail::systemCalls().fchmod(fd, options.mode);
  ok = ok && reserveRoom(fd, info.st_size, bytes.size) && writeAll(fd, bytes.data, bytes.size) &&
       ::ftruncate(fd, static_cast<off_t>(bytes.size)) == 0 &&
       (!options.flush || detail::systemCalls().fsync(fd) == 0);
  return ::close(fd) == 0 && ok;
}

// inPlace: the bytes, where the file may be written in place; null where it may not.
bool replace(const std::string& path, const ReplaceOptions& options, const std::function<bool(int fd)>& write,
             const Bytes* inPlace) {
  std::string target = path;
  if (options.followLinks && !resolveLinkChain(path, target)) return false;
  detail::Temporary temporary(target);
  if (!temporary.hasTarget()) return false;
  temporary.clearAbandoned();

  if (unnamedTemporariesAllowed && temporary.openUnnamed(options.mode)) {
    if (!fill(temporary.fd(), options, write)) return false;
    if (temporary.nameUnnamed()) return renameOverTarget(temporary);
    // Not linkable here: written again under a name from the start.
  }
  if (!temporary.createNamed(options.mode)) {
    return inPlace && options.inPlaceFallback && refusesNewFiles(errno) && writeInPlace(target, options, *inPlace);
  }
  return fill(temporary.fd(), options, write) && renameOverTarget(temporary);
}

}  // namespace

namespace detail {

const testing::SystemCalls& systemCalls() { return currentCalls; }

}  // namespace detail

bool replaceFile(const std::string& path, const ReplaceOptions& options, const std::function<bool(int fd)>& write) {
  return replace(path, options, write, nullptr);
}

bool replaceFile(const std::string& path, const ReplaceOptions& options, const void* bytes, size_t size) {
  const Bytes inPlace{bytes, size};
  return replace(path, options, [bytes, size](int fd) { return writeAll(fd, bytes, size); }, &inPlace);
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

void setBeforeRenameHook(void (*hook)()) { beforeRenameHook = hook; }

SystemCalls realSystemCalls() { return kRealCalls; }

void setSystemCalls(const SystemCalls& calls) { currentCalls = calls; }

}  // namespace testing

}  // namespace fileio
