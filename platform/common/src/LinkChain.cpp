#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "fileio/SafeWrite.h"

namespace fileio {

namespace {

// As many as the kernel follows in one path before it gives up with ELOOP.
const int kMaxLinks = 40;

}  // namespace

bool resolveLinkChain(const std::string& path, std::string& target) {
  std::string current = path;
  std::vector<char> text(PATH_MAX);
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat info;
    // Whatever is no link, missing included, ends the chain: creating it there says the rest.
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      target = current;
      return true;
    }
    const ssize_t length = ::readlink(current.c_str(), text.data(), text.size());
    if (length <= 0 || static_cast<size_t>(length) >= text.size()) return false;
    const std::string next(text.data(), static_cast<size_t>(length));
    if (next[0] == '/') {
      current = next;
    } else {
      const size_t slash = current.rfind('/');
      current = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + next;
    }
  }
  errno = ELOOP;
  return false;
}

}  // namespace fileio
