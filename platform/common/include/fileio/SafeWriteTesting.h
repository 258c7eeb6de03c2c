// Seams for tests of code that replaces files: they reach the cases a test cannot make the file
// system give on demand. Process-wide, and read by every replace on any thread: change them only
// while no replace runs, in a forked child or putting them back afterwards.
#pragma once

#include <sys/types.h>

namespace fileio {
namespace testing {

// Off: every replace makes a named temporary, as on a file system without unnamed ones.
void allowUnnamedTemporaries(bool allowed);

// Called in every replace once its temporary is written, on disk and named, just before it takes
// the target's place; null for none. A test stops a save there to kill it.
void setBeforeRenameHook(void (*hook)());

// The system calls in which file systems differ: some have no locks, keep fixed modes, fail a flush,
// cannot reserve room, rename without replacing or make hard links. Replaces and renames without
// replacing make these; a test puts in others that fail as such a file system's would.
struct SystemCalls {
  int (*flock)(int fd, int operation);
  int (*fchmod)(int fd, mode_t mode);
  int (*fsync)(int fd);
  int (*fallocate)(int fd, int mode, off_t offset, off_t length);
  int (*renameat2)(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags);
  int (*link)(const char* from, const char* to);
};

// The system's own calls.
SystemCalls realSystemCalls();
// The calls replaces make from now on.
void setSystemCalls(const SystemCalls& calls);

}  // namespace testing
}  // namespace fileio
