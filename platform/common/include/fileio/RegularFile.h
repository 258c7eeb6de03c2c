// Opening a file to read it whole, without waiting on what is no file.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace fileio {

// Opens the regular file at path for reading (blocking reads), its details in info. A FIFO, device
// or folder is refused at once, never waited on; -1 then, or when it cannot be opened. A regular file
// under another's lease is waited for until the lease is given up, as a plain open waits.
int openRegularFile(const std::string& path, struct stat& info);

// Reads exactly size bytes from fd, going on after short reads and interruptions. False on an error
// or when the file ends first (it shrank since its size was taken).
bool readAll(int fd, void* bytes, size_t size);

}  // namespace fileio
