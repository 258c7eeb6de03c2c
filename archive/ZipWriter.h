// Writes a zip of font files: one deflated entry per file, named by the file's base name.
#pragma once

#include <functional>
#include <string>
#include <thread>

namespace tcove {

// Negative results of writeZip.
enum ZipWriteError {
  kZipCannotCreate = -1,    // the zip file cannot be created at its path
  kZipCannotReadFile = -2,  // a file cannot be opened or read whole
  kZipCannotAddFile = -3,   // an entry cannot be added (e.g. its name is already taken in the zip)
  kZipCannotWrite = -4,     // the entries cannot be written out
};

// Starts a thread that runs work; throws when it cannot.
using ThreadStarter = std::thread (*)(std::function<void()> work);

// Starts a plain std::thread.
std::thread startThread(std::function<void()> work);

// Creates the zip at zipPath anew and adds each of the count files as one entry, in the order given,
// named by zipEntryName and compressed with deflate at level 6. Stops at the first file that cannot be
// read or added; the zip then holds the entries added before it. Returns 0 or a ZipWriteError. Paths are
// UTF-8. The files are read and deflated on several threads, started through start; a thread that
// cannot be started, whatever the reason, leaves its share to the others. Every thread started has
// ended when writeZip returns or throws. The deflated streams, and the zip laid out from them, are held
// in memory until the zip is written. The zip file is replaced whole (an empty one first, then the one
// with the entries), never written under a name of its own beside zipPath, so a writer killed part way
// leaves nothing a later one does not clear; a link at zipPath is refused.
int writeZip(const std::string& zipPath, const char* const* filePaths, int count, ThreadStarter start = &startThread);

// The text after the last '/' or '\' of path, a leading drive letter and colon skipped, each control
// character (U+0000 to U+001F, U+007F) in it made '_'; "", "." and ".." become "_", "_" and "__".
std::string zipEntryName(const std::string& path);

}  // namespace tcove
