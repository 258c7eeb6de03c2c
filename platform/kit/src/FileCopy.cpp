#include "FileCopy.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "fileio/SafeWrite.h"

namespace hdi {
namespace core {
namespace internal {

namespace {

ssize_t systemCopyRange(int in, int out, size_t length) {
  return ::copy_file_range(in, nullptr, out, nullptr, length, 0);
}

ssize_t systemRead(int fd, void* buffer, size_t length) { return ::read(fd, buffer, length); }

// Whether the kernel's copy failed only because it cannot copy between these files.
bool kernelCannotCopy(int error) { return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// The kernel's copy does not say which file failed it: the source is read on where the copy stopped,
// and a source that still reads was not at fault.
FileCopy kernelCopyFault(const CopyCalls& calls, int in) {
  char byte = 0;
  for (;;) {
    if (calls.read(in, &byte, 1) >= 0) return FileCopy::DestinationUnwritable;
    if (errno != EINTR) return FileCopy::SourceUnreadable;
  }
}

}  // namespace

CopyCalls systemCopyCalls() { return CopyCalls{&systemCopyRange, &systemRead}; }

CopyCalls& copyCalls() {
  static CopyCalls calls = systemCopyCalls();
  return calls;
}

FileCopy copyContents(int in, int out, size_t expectedSize) {
  const CopyCalls calls = copyCalls();
  const size_t kChunk = size_t(1) << 30;
  size_t copied = 0;
  for (;;) {
    const ssize_t count = calls.copyRange(in, out, kChunk);
    if (count > 0) {
      copied += static_cast<size_t>(count);
      continue;
    }
    // Some file systems answer 0 where they cannot copy: short of the size, the rest goes by hand.
    if (count == 0) {
      if (copied >= expectedSize) return FileCopy::Copied;
      break;
    }
    if (errno == EINTR) continue;
    // Another file system, or a kernel without the call: nothing was written yet, copy by hand.
    if (copied == 0 && kernelCannotCopy(errno)) break;
    return kernelCopyFault(calls, in);
  }
  // Sized from what is left, within bounds: a file that grew meanwhile is still read in few rounds.
  const size_t kSmallestBuffer = size_t(64) << 10;
  const size_t kLargestBuffer = size_t(8) << 20;
  std::vector<char> buffer(std::clamp(expectedSize - copied, kSmallestBuffer, kLargestBuffer));
  for (;;) {
    const ssize_t got = calls.read(in, buffer.data(), buffer.size());
    if (got == 0) return FileCopy::Copied;
    if (got < 0) {
      if (errno == EINTR) continue;
      return FileCopy::SourceUnreadable;
    }
    if (!fileio::writeAll(out, buffer.data(), static_cast<size_t>(got))) return FileCopy::DestinationUnwritable;
  }
}

}  // namespace internal
}  // namespace core
}  // namespace hdi
