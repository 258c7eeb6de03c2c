#include "Temporary.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>

#include "SystemCalls.h"

namespace fileio {
namespace detail {

namespace {

const char kMarker[] = ".saving-";
const char kNameCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const size_t kRandomCharacters = 6;
const int kMaxNameTries = 100;

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Opens a found temporary without waiting on it and without following a link at its name. For
// writing where its mode lets this user: an exclusive lock over the network may need that. A
// temporary made with an exact mode may be write-only or read-only to its owner.
int openFound(const std::string& path) {
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  for (const int access : {O_RDWR, O_WRONLY, O_RDONLY}) {
    const int fd = ::open(path.c_str(), access | flags);
    if (fd >= 0 || errno != EACCES) return fd;
  }
  return -1;
}

// Takes the writer's lock on a file this save has just made. Where the file system has no locks the
// save goes on without: the file is its own all the same (unnamed, or created exclusively), and no
// clean-up there can lock it to take it for abandoned.
bool lockOwn(int fd) { return systemCalls().flock(fd, LOCK_EX | LOCK_NB) == 0 || locksUnsupported(errno); }

}  // namespace

bool nameStillRefersTo(const std::string& path, int fd) {
  struct stat named;
  struct stat open;
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && sameFile(named, open);
}

Temporary::Temporary(const std::string& target) : target_(target) {
  const size_t slash = target.rfind('/');
  folder_ = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = target.substr(folder_.size());
  if (!name.empty()) prefix_ = prefixFor(name);
}

Temporary::~Temporary() { discard(); }

std::string Temporary::prefixFor(const std::string& name) {
  const size_t longest = NAME_MAX - 1 - (sizeof kMarker - 1) - kRandomCharacters;
  size_t kept = name.size() < longest ? name.size() : longest;
  // Cut between characters, not inside one of UTF-8's.
  while (kept > 0 && kept < name.size() && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) --kept;
  return "." + name.substr(0, kept) + kMarker;
}

const char* Temporary::folderToOpen() const { return folder_.empty() ? "." : folder_.c_str(); }

bool Temporary::isTemporaryName(const std::string& entry) const {
  if (entry.size() != prefix_.size() + kRandomCharacters || entry.compare(0, prefix_.size(), prefix_) != 0) {
    return false;
  }
  for (size_t i = prefix_.size(); i < entry.size(); ++i) {
    if (!isNameCharacter(entry[i])) return false;
  }
  return true;
}

std::string Temporary::randomName() const {
  unsigned char random[kRandomCharacters];
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    // No entropy yet: the time and the process still make names that rarely meet.
    static std::atomic<unsigned> counter{0};  // saves may run on several threads at once
    unsigned seed = static_cast<unsigned>(std::time(nullptr)) ^ (static_cast<unsigned>(::getpid()) << 8) ^ ++counter;
    for (unsigned char& byte : random) {
      seed = seed * 1103515245u + 12345u;
      byte = static_cast<unsigned char>(seed >> 16);
    }
  }
  std::string name = folder_ + prefix_;
  for (unsigned char byte : random) name += kNameCharacters[byte % (sizeof kNameCharacters - 1)];
  return name;
}

void Temporary::clearAbandoned() const {
  DIR* folder = ::opendir(folderToOpen());
  if (!folder) return;
  const uid_t user = ::geteuid();
  while (const dirent* entry = ::readdir(folder)) {
    if (!isTemporaryName(entry->d_name)) continue;
    const std::string path = folder_ + entry->d_name;
    const int fd = openFound(path);
    if (fd < 0) continue;
    struct stat info;
    // The lock is free only once its writer is gone; a file of another user is not ours to judge.
    // Where locks fail, a dead writer cannot be told from a live one: the file is left.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == user && info.st_nlink == 1 &&
        systemCalls().flock(fd, LOCK_EX | LOCK_NB) == 0 && nameStillRefersTo(path, fd)) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
  ::closedir(folder);
}

bool Temporary::openUnnamed(mode_t mode) {
  discard();
  fd_ = ::open(folderToOpen(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd_ < 0) return false;
  if (lockOwn(fd_)) return true;
  discard();
  return false;
}

bool Temporary::nameUnnamed() {
  const std::string byDescriptor = "/proc/self/fd/" + std::to_string(fd_);
  for (int attempt = 0; attempt < kMaxNameTries; ++attempt) {
    const std::string name = randomName();
    int linked = ::linkat(AT_FDCWD, byDescriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    // Without /proc: the descriptor itself, where this process may.
    if (linked != 0 && errno != EEXIST) linked = ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
    if (linked == 0) {
      path_ = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool Temporary::createNamed(mode_t mode) {
  discard();
  for (int attempt = 0; attempt < kMaxNameTries; ++attempt) {
    const std::string name = randomName();
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd_ < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    path_ = name;
    // Between the create and the lock a later save may have taken it for abandoned and removed it:
    // the name must still be this file once the lock is held.
    if (lockOwn(fd_) && nameStillRefersTo(name, fd_)) return true;
    discard();  // removed at once where it is still there: no try leaves one behind
  }
  errno = EEXIST;
  return false;
}

void Temporary::discard() {
  if (fd_ < 0) return;
  if (!path_.empty() && nameStillRefersTo(path_, fd_)) ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
  path_.clear();
}

bool Temporary::renameOverTarget() {
  if (path_.empty() || ::rename(path_.c_str(), target_.c_str()) != 0) return false;
  path_.clear();
  return true;
}

}  // namespace detail
}  // namespace fileio
