#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "SystemCalls.h"
#include "Temporary.h"
#include "fileio/SafeWrite.h"

namespace fileio {

namespace {

// Takes the free name to by creating an empty file there, which is then ours alone, and renames from
// over that file: nothing else is ever replaced. False with errno EEXIST when something stands at to,
// or took the empty file's place meanwhile; the empty file is removed again on every failure.
bool renameOverPlaceholder(const std::string& from, const std::string& to) {
  const int placeholder = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (placeholder < 0) return false;
  bool renamed = false;
  int error = EEXIST;
  if (detail::nameStillRefersTo(to, placeholder)) {
    renamed = ::rename(from.c_str(), to.c_str()) == 0;
    error = errno;
    if (!renamed && detail::nameStillRefersTo(to, placeholder)) (void)::unlink(to.c_str());
  }
  ::close(placeholder);
  if (!renamed) errno = error;
  return renamed;
}

}  // namespace

bool renameWithoutReplacing(const std::string& from, const std::string& to) {
  if (detail::systemCalls().renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (!detail::noReplaceUnsupported(errno)) return false;
  // A link is made only where no name stands; never a plain rename, which would replace.
  if (detail::systemCalls().link(from.c_str(), to.c_str()) == 0) {
    (void)::unlink(from.c_str());
    return true;
  }
  return detail::hardLinksUnsupported(errno) && renameOverPlaceholder(from, to);
}

}  // namespace fileio
