// The temporary file that a replace writes beside its target before renaming it over it.
#pragma once

#include <sys/types.h>

#include <string>

namespace fileio {
namespace detail {

// True while path still names the file open at fd, not a link to it nor another file put there since.
bool nameStillRefersTo(const std::string& path, int fd);

// Its writer holds an exclusive flock on it from before it has a name (or from right after its
// named creation) until it is renamed or removed, so that a later save can tell a temporary whose
// writer was killed (unlocked) from a live one. Where the file system has no locks it is written
// unlocked and no clean-up removes one. Its name is hidden and says whose it is:
// ".<target name>.saving-" and six random characters.
class Temporary {
 public:
  explicit Temporary(const std::string& target);
  // Removes the temporary unless it was renamed over the target.
  ~Temporary();
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  // False when the target's path names no file (empty, or ending in "/").
  bool hasTarget() const { return !prefix_.empty(); }

  // Removes the target's temporaries left by writers that are gone: regular files of this user with
  // one link, that this process could lock, still under the name they were found by. Anything else
  // is left alone.
  void clearAbandoned() const;

  // An unnamed file in the target's folder (O_TMPFILE), created with mode under the umask. False
  // where the file system has none.
  bool openUnnamed(mode_t mode);
  // Gives the unnamed file a free temporary name. False when it cannot be linked in.
  bool nameUnnamed();
  // A named file in the target's folder, created with mode under the umask. False with errno set
  // when the folder refuses it; a file made that cannot be used is removed again at once.
  bool createNamed(mode_t mode);
  // Closes the file: an unnamed one vanishes, a named one is removed.
  void discard();

  // Moves the named file over the target.
  bool renameOverTarget();

  int fd() const { return fd_; }

  // The hidden prefix of the temporaries of the file named name, cut to fit the longest file name.
  static std::string prefixFor(const std::string& name);

 private:
  const char* folderToOpen() const;
  bool isTemporaryName(const std::string& entry) const;
  std::string randomName() const;

  std::string target_;
  std::string folder_;  // with its trailing "/", or "" for the current folder
  std::string prefix_;
  int fd_ = -1;
  std::string path_;  // "" while unnamed
};

}  // namespace detail
}  // namespace fileio
