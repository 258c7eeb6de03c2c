// Whole-file writes for the kit's file services and preferences store (reads: hdi::core::readFile).
#pragma once

#include <string>
#include <sys/types.h>

namespace hdi {
namespace core {
namespace internal {

// Creates the file with mode (under the umask) or truncates it, keeping the mode it has, and writes
// the bytes unchanged. True only when every byte was written and the file closed cleanly.
bool writeWholeFile(const std::string& path, const std::string& bytes, mode_t mode);

// Replaces the file at path whole or not at all: the bytes go to a new file in the same folder,
// created with exactly mode, flushed to disk and then renamed over path. On any failure the new
// file is removed, whatever stood at path stays as it was, and false is returned.
bool replaceWholeFile(const std::string& path, const std::string& bytes, mode_t mode);

}  // namespace internal
}  // namespace core
}  // namespace hdi
