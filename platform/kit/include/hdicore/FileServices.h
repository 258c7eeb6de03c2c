// The kit's file services. Paths are UTF-8 with "/" as the separator; none of these asks the user or
// shows anything.
#pragma once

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

// Copies the regular file from whole to to, replacing a file there, inside the kernel where it can
// (no copy passes through memory). A new file gets the mode of the source. False when the source is
// no regular file or cannot be read, or the destination cannot be written.
bool copyFile(const std::string& from, const std::string& to);

// How readFile went.
enum class FileRead { Read, Unreadable, TooLarge };

// Reads the regular file at path whole into bytes, sized from the file up front. TooLarge, reading
// nothing, when it holds more than maxBytes; Unreadable when it cannot be opened, is no regular file
// or cannot be read whole. bytes holds nothing unless Read.
FileRead readFile(const std::string& path, std::string& bytes, uint64_t maxBytes = UINT64_MAX);

// Moves the file or folder, with its contents, to the trash of the host's data folder
// (Trash/files plus a Trash/info/*.trashinfo record); a link is moved itself, its target left
// alone. Copies and removes it when the trash is on another file system. False when nothing was
// trashed.
bool deletePath(const std::string& path);

}  // namespace core
}  // namespace hdi
