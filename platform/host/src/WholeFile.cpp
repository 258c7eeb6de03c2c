/*
 * Adapts the file layer's whole-file read to the host: it caps the size at kMaxFileBytes, reserves
 * memory through reserveLarge and turns each outcome into the reason an error line gives.
 * fileHoldsExactly compares a file with bytes in pieces of 65536 bytes, and becauseOf ends error
 * lines with the system's reason.
 */
#include "WholeFile.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "LargeBuffers.h"
#include "fileio/RegularFile.h"

namespace aihost {

const char kTooLargeForMemory[] = "too large to hold in memory";

FileRead readWholeFile(const std::string& path, std::string& text) {
  FileRead result;
  const fileio::WholeRead read = fileio::readWholeFile(path, text, kMaxFileBytes, &reserveLarge);
  result.error = read.error;
  switch (read.outcome) {
    case fileio::WholeReadOutcome::Read: result.read = true; break;
    case fileio::WholeReadOutcome::CannotOpen: result.why = std::strerror(read.error); break;
    case fileio::WholeReadOutcome::NotRegular: result.why = "not a regular file"; break;
    case fileio::WholeReadOutcome::CutShort:
      // A short read with no errno means the file's size changed while it was being read.
      result.why = read.error ? std::strerror(read.error) : "it changed while it was read";
      break;
    case fileio::WholeReadOutcome::TooLarge:
      result.why = "too large (" + std::to_string(read.size) + " bytes; the host reads files of at most " +
                   std::to_string(kMaxFileBytes) + " bytes)";
      break;
    case fileio::WholeReadOutcome::OutOfMemory: result.why = kTooLargeForMemory; break;
  }
  return result;
}

bool fileHoldsExactly(const std::string& path, const std::string& bytes) {
  struct stat info;
  const int fd = fileio::openRegularFile(path, info);
  if (fd < 0) return false;
  // A size mismatch ends the comparison before any byte is read.
  bool same = static_cast<uint64_t>(info.st_size) == bytes.size();
  std::vector<char> piece(size_t(1) << 16);
  for (size_t offset = 0; same && offset < bytes.size(); offset += piece.size()) {
    // 150000 bytes are compared in pieces of 65536, 65536 and 18928. A failed read also ends the
    // loop, with false.
    const size_t length = std::min(piece.size(), bytes.size() - offset);
    same = fileio::readAll(fd, piece.data(), length) && std::memcmp(piece.data(), bytes.data() + offset, length) == 0;
  }
  ::close(fd);
  return same;
}

std::string becauseOf(int error) { return error ? std::string(": ") + std::strerror(error) : std::string(); }

}  // namespace aihost
