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

// Errors of a rename without replacing where the file system or the kernel has none (many FUSE mounts,
// NFS, kernels before 3.15), as against a name that is taken or a folder that refuses. ENOTSUP is
// EOPNOTSUPP here.
inline bool noReplaceUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// Errors of a link where the file system makes none (FAT, SMB without unix extensions, some FUSE
// mounts). EPERM also answers a link the kernel forbids to another user's file, where a rename may
// still go. Left out: EXDEV, where a rename fails as well, and EMLINK, a file with too many links on
// a file system that has them.
inline bool hardLinksUnsupported(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

}  // namespace detail
}  // namespace fileio
