// The byte copy behind hdi::core::copyFile.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "hdicore/FileServices.h"

namespace hdi {
namespace core {
namespace internal {

// The system calls a copy makes. Tests put others in to make one fail, or stop early, on demand.
struct CopyCalls {
  ssize_t (*copyRange)(int in, int out, size_t length);  // copy_file_range at both files' offsets
  ssize_t (*read)(int fd, void* buffer, size_t length);
};

// The calls copies make from now on: the system's until a test sets others.
CopyCalls& copyCalls();
CopyCalls systemCopyCalls();

// Copies what is left to read of in to out: in the kernel (copy_file_range, which may share the
// blocks), or through a buffer sized from the file where the kernel cannot copy between these two
// files or stops before expectedSize. Reads to the end of the file, whatever its size has become.
// A failure is SourceUnreadable when reading in failed, DestinationUnwritable when writing out did.
FileCopy copyContents(int in, int out, size_t expectedSize);

}  // namespace internal
}  // namespace core
}  // namespace hdi
