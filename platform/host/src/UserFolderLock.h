// The host's hold on its user folder. The plug-in's workspace there has a fixed name, as the real host
// runs once per user: two hosts on one data folder would build in one workspace. A host that runs the
// plug-in takes an exclusive lock on a file of its own for as long as it lives; a second host on that
// data folder waits for it.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace aihost {

class UserFolderLock {
 public:
  // The lock file in the data folder: "aihost/user-folder.lock", made 0600 (nobody else need open it,
  // and whoever may read it could hold the lock against this user).
  static std::string lockFilePath(const std::string& dataFolder);

  // Takes the lock of dataFolder's user folder. While another process holds it, tell hears once that
  // this host waits, then it waits. Hosts of this process on the same lock file share one hold, so a
  // second host of a test never waits for the first. Null, and nothing waited for, where the file
  // system has no locks; null too, after tell heard why, when the lock file cannot be opened or locked.
  static std::shared_ptr<UserFolderLock> take(const std::string& dataFolder, const std::string& userFolder,
                                              const std::function<void(const std::string&)>& tell);

  explicit UserFolderLock(int fd) : fd_(fd) {}
  ~UserFolderLock();
  UserFolderLock(const UserFolderLock&) = delete;
  UserFolderLock& operator=(const UserFolderLock&) = delete;

 private:
  int fd_;
};

}  // namespace aihost
