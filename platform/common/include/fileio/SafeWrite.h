// Replacing a file whole or not at all: the one way this project writes a file a user keeps. Plain
// POSIX; paths are bytes with "/" as the separator.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

namespace fileio {

struct ReplaceOptions {
  // Permission bits of the new file: these under the process umask, as a plain create gives them; with
  // exactMode, created so and then widened to exactly these. A file system that keeps fixed modes and
  // refuses the change leaves the file narrower than asked, never wider; the save goes on.
  mode_t mode = 0666;
  bool exactMode = false;
  // Replace the file a chain of links at path finally names, the links staying links; otherwise a
  // link at path is replaced itself.
  bool followLinks = false;
  // When the folder refuses a new file (EACCES, EPERM, EROFS, EDQUOT) but the file itself may be
  // written, write it in place (the bytes form only: the new size must be known before the first old
  // byte changes). Only a regular file with one link is written so; a hard link is refused, as the
  // folder refused the new file. The room the new bytes need is reserved first (fallocate, else zeros
  // written past the old end), so a full disk or a size limit fails with the old file whole; then
  // the file is written from its start and cut to the new length. It is never truncated first. What
  // it still risks: a kill, or a disk failing, while it writes leaves a file part new, part old.
  bool inPlaceFallback = false;
  // The new file's bytes on disk (fsync) before it takes the target's name.
  bool flush = true;
};

// Writes the file at path with what write puts into a fresh, empty descriptor (positioned at 0) and
// returns true once that file stands at path whole. write returns false on its own failure; it may be
// called again on a new descriptor when a first kind of temporary could not be named.
// The new file is made beside the old one, unnamed until whole where the file system allows, and
// renamed over it; what saves killed before left beside it is cleared first. On any failure whatever
// stood at path stays as it was, nothing is left beside it, and false is returned. On a file system
// without locks (flock) the save goes on unlocked, and what killed saves left there stays: a dead
// writer cannot be told from a live one. Main thread or not: calls may run at once on several threads.
// They share only the test seams of SafeWriteTesting.h, process-wide settings that every call reads
// and a test changes only while no call runs, and an atomic count that tells temporaries' names apart
// while the system has no entropy yet.
bool replaceFile(const std::string& path, const ReplaceOptions& options, const std::function<bool(int fd)>& write);
bool replaceFile(const std::string& path, const ReplaceOptions& options, const void* bytes, size_t size);

// Writes every byte to fd, going on after short writes and interruptions. False on an error.
bool writeAll(int fd, const void* bytes, size_t size);

// Gives the file at from the name to unless something stands there, whatever it is (a file, a
// folder, a link, a dangling one included): it never replaces. Where the file system has no such
// rename, a second name is made (link) and the first one removed; should that removal fail, both
// names stay. Where it has no links either, an empty file is created at to (exclusively, so it is
// ours) and from is renamed over it; a kill between the two leaves that empty file. False with errno
// EEXIST when something stands at to.
bool renameWithoutReplacing(const std::string& from, const std::string& to);

// The path a chain of links at path finally names (path itself when it is no link), relative link
// targets taken from their link's folder. What it names need not exist. False on a loop, too many
// links, or a link that cannot be read.
bool resolveLinkChain(const std::string& path, std::string& target);

}  // namespace fileio
