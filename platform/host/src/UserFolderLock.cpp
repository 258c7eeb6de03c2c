/*
 * Takes the per-data-folder lock that keeps two hosts out of one user folder. take opens the lock
 * file and looks it up in gHolds by device and inode. If this process already holds that file,
 * take hands back the existing hold instead of locking again. Otherwise it takes an exclusive
 * lock, possibly waiting, and records the new hold as a weak reference. The hold ends when its
 * last owner drops it and the destructor closes the descriptor.
 */
#include "UserFolderLock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

#include "WholeFile.h"
#include "aihost/Transcript.h"
#include "fileio/LockFile.h"

namespace aihost {

namespace {

const char kLockFile[] = "/aihost/user-folder.lock";
const mode_t kLockFileMode = 0600;

// The holds of this process by lock file (device and inode): a lock is the open file's, so a second
// open of the same file in this process would wait for the first.
std::mutex gHoldsMutex;
std::map<std::pair<dev_t, ino_t>, std::weak_ptr<UserFolderLock>> gHolds;

std::shared_ptr<UserFolderLock> heldAlready(const std::pair<dev_t, ino_t>& file) {
  std::lock_guard<std::mutex> guard(gHoldsMutex);
  auto found = gHolds.find(file);
  // A hold that has expired locks to null and counts as none. Its stale entry is overwritten when
  // the next hold is registered.
  return found == gHolds.end() ? nullptr : found->second.lock();
}

}  // namespace

std::string UserFolderLock::lockFilePath(const std::string& dataFolder) { return dataFolder + kLockFile; }

std::shared_ptr<UserFolderLock> UserFolderLock::take(const std::string& dataFolder, const std::string& userFolder,
                                                     const std::function<void(const std::string&)>& tell) {
  const std::string path = lockFilePath(dataFolder);
  const std::string unlocked = "the user folder " + inQuotes(userFolder) + " is not locked (" + path;
  const std::string unshared = "); other hosts on this data folder may use it at the same time";
  std::error_code ignored;
  // Failures here are ignored. Opening the file below then fails and reports the reason.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  const int fd = fileio::openLockFile(path, kLockFileMode);
  if (fd < 0) {
    const int error = errno;
    tell(unlocked + (error == EINVAL ? std::string(": not a regular file") : becauseOf(error)) + unshared);
    return nullptr;
  }
  struct stat info;
  // Without the file's identity the hold can be neither shared nor registered, but the lock is
  // still taken.
  const bool known = ::fstat(fd, &info) == 0;
  if (known) {
    if (std::shared_ptr<UserFolderLock> shared = heldAlready({info.st_dev, info.st_ino})) {
      ::close(fd);
      return shared;
    }
  }
  const fileio::LockOutcome outcome = fileio::lockExclusively(fd, [&] {
    tell("another host is running on the user folder " + inQuotes(userFolder) + "; waiting until it ends");
  });
  // errno is read before close, which may change it.
  const int error = errno;
  if (outcome != fileio::LockOutcome::Held) {
    ::close(fd);
    // Any outcome other than Held or Failed returns null with nothing told.
    if (outcome == fileio::LockOutcome::Failed) tell(unlocked + becauseOf(error) + unshared);
    return nullptr;
  }
  auto lock = std::make_shared<UserFolderLock>(fd);
  if (known) {
    std::lock_guard<std::mutex> guard(gHoldsMutex);
    gHolds[{info.st_dev, info.st_ino}] = lock;
  }
  return lock;
}

UserFolderLock::~UserFolderLock() { ::close(fd_); }

}  // namespace aihost
