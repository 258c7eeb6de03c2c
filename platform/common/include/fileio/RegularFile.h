// Opening a file to read it whole, without waiting on what is no file.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace fileio {

// Opens path with flags and O_NONBLOCK, which stays set, so that a FIFO or device is never waited on.
// A regular file under another's lease refuses such an open until the lease is given up: it is opened
// again without O_NONBLOCK, waiting as a plain open waits. A link at path is followed unless flags
// hold O_NOFOLLOW; mode is the new file's where flags hold O_CREAT. -1 with errno when it cannot be
// opened.
int openWaitingOnlyForLeases(const std::string& path, int flags, mode_t mode = 0);

// Opens the regular file at path for reading (blocking reads), its details in info. A FIFO, device
// or folder is refused at once, never waited on; -1 then, or when it cannot be opened. A regular file
// under another's lease is waited for until the lease is given up, as a plain open waits.
int openRegularFile(const std::string& path, struct stat& info);

// Reads exactly size bytes from fd, going on after short reads and interruptions. False on an error
// or when the file ends first (it shrank since its size was taken).
bool readAll(int fd, void* bytes, size_t size);

// How reading a file whole went.
enum class WholeReadOutcome {
  Read,
  CannotOpen,   // error: the system's reason
  NotRegular,   // a folder, FIFO or device: refused at once
  CutShort,     // error: the system's reason, or 0 when the file ended before its size (it shrank)
  TooLarge,     // larger than asked for: nothing read
  OutOfMemory,  // no room for it in memory
};

struct WholeRead {
  WholeReadOutcome outcome = WholeReadOutcome::CannotOpen;
  int error = 0;
  uint64_t size = 0;  // the file's size when it was opened
};

// Reads the regular file at path whole into bytes, sized from the file when it is opened; reserve, when
// given, makes that room. bytes holds nothing unless the outcome is Read.
WholeRead readWholeFile(const std::string& path, std::string& bytes, uint64_t maxBytes,
                        void (*reserve)(std::string& bytes, size_t size) = nullptr);

}  // namespace fileio
