#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "SystemCalls.h"
#include "fileio/SafeWrite.h"

namespace fileio {

bool renameWithoutReplacing(const std::string& from, const std::string& to) {
  if (detail::systemCalls().renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A link is made only where no name stands; never a plain rename, which would replace.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  (void)::unlink(from.c_str());
  return true;
}

}  // namespace fileio
