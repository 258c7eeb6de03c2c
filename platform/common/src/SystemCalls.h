// The system calls of a replace that tests may put others in for (SafeWriteTesting.h).
#pragma once

#include <cerrno>

#include "fileio/SafeWriteTesting.h"

namespace fileio {
namespace detail {

// The calls replaces make now: the system's own unless a test put in others.
const testing::SystemCalls& systemCalls();

// Errors of a file system that has no locks at all (no lock service over the network, some FUSE
// mounts), as against a lock another process holds.
inline bool locksUnsupported(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL || error == ENOSYS;
}

}  // namespace detail
}  // namespace fileio
