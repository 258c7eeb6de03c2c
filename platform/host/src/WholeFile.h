// Files the host reads whole into memory (its documents and its application preferences), and the
// reasons its error lines give when a file cannot be read or written.
#pragma once

#include <cstdint>
#include <string>

namespace aihost {

// The largest file the host reads: 4 GiB. A document whose record holds the largest zip the plug-in
// stores (just under 2 GiB, a third more as base64) still fits. A larger file is refused before any of
// it is read; one that does fit may still be more than this computer's memory takes, and is refused then.
constexpr uint64_t kMaxFileBytes = uint64_t(4) << 30;

// How reading a file whole went.
struct FileRead {
  bool read = false;
  // The errno the system gave (ENOENT: nothing there); 0 when it gave none.
  int error = 0;
  // Why the file was not read, for an error line: the system's reason, "not a regular file", or that it
  // is too large.
  std::string why;
};

// Reads the regular file at path whole into text. A FIFO or device is refused at once, never waited on.
FileRead readWholeFile(const std::string& path, std::string& text);

// Whether the regular file at path holds exactly bytes, compared a piece at a time: no second copy of a
// large file is made to compare it.
bool fileHoldsExactly(const std::string& path, const std::string& bytes);

// What an error line says when the host ran out of memory reading a file.
extern const char kTooLargeForMemory[];

// ": " and the system's reason for errno error ("Permission denied"), to end an error line; "" for 0.
std::string becauseOf(int error);

}  // namespace aihost
