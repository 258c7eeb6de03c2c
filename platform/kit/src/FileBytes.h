// Whole-file reads and small writes for the kit's file services and preferences store (the reader
// itself: hdi::core::readFile).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace hdi {
namespace core {
namespace internal {

// Creates the file with mode (under the umask) or truncates it, keeping the mode it has, and writes
// the bytes unchanged. True only when every byte was written and the file closed cleanly.
bool writeWholeFile(const std::string& path, const std::string& bytes, mode_t mode);

}  // namespace internal
}  // namespace core
}  // namespace hdi
