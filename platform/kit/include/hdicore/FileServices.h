// The kit's file services. Paths are UTF-8 with "/" as the separator; none of these asks the user or
// shows anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace hdi {
namespace core {

// The folder name inside the host's data folder. With create set it first tries to make that
// folder (mode 0770 under the umask) and reports nothing. "" when no host data folder is known.
std::string appDataFolder(const std::string& name, bool create);

// True when a file or folder exists at path; separators at its end are ignored. A link counts by
// its target: one whose target is missing is no file.
bool pathExists(const std::string& path);

// True when a file, folder or link exists at path, the link itself counted whatever it points to;
// separators at its end are ignored, so a link there is not followed.
bool pathOrLinkExists(const std::string& path);

// Makes that one folder with mode under the process umask; true only when it was created.
bool createFolder(const std::string& path, int mode);

// How copyFile went, and whose fault a failed copy was.
enum class FileCopy {
  Copied,
  // The source is missing, no regular file (a FIFO or device is refused at once) or cannot be read whole.
  SourceUnreadable,
  // The copy cannot be made or written at to: a folder that refuses it, a full disk, a size limit, a
  // write error.
  DestinationUnwritable,
};

// Copies the regular file from whole to to, inside the kernel where it can (no copy passes through
// memory). The copy is made beside to and renamed over it once whole, with the source's mode under
// the umask; a link at to is replaced itself. A copy onto the source itself leaves it untouched.
// On a failure a file at to keeps what it held.
FileCopy copyFile(const std::string& from, const std::string& to);

// Replaces the file at path with bytes whole or not at all, as a plain create makes it (mode 0666
// under the umask), on disk before it returns; a link at path is replaced itself. Where the folder
// refuses new files but the file (regular, one link) may be written, it is written in place, its room
// reserved first. False when it could not be written; whatever stood at path then stays, but for a
// write in place that a kill or a failing disk stopped part way.
bool replaceFile(const std::string& path, const void* bytes, size_t size);

// How readFile went.
enum class FileRead { Read, Unreadable, TooLarge };

// Reads the regular file at path whole into bytes, sized from the file up front. TooLarge, reading
// nothing, when it holds more than maxBytes; Unreadable when it cannot be opened, is no regular file
// (a FIFO or device is refused at once, never waited on) or cannot be read whole. bytes holds
// nothing unless Read.
FileRead readFile(const std::string& path, std::string& bytes, uint64_t maxBytes = UINT64_MAX);

// Moves the file or folder, with its contents, to the trash of the host's data folder
// (Trash/files plus a Trash/info/*.trashinfo record); a link is moved itself, its target left
// alone. Copies and removes it when the trash is on another file system. False when nothing was
// trashed.
bool deletePath(const std::string& path);

}  // namespace core
}  // namespace hdi
