// Writing the current document's font archive beside it as a zip file.
#pragma once

#include <string>

namespace tcove {

// Extracts the current document's archive. One that requires a password is extracted only when entered,
// the password the user gave for this extraction, matches the stored one.
void extractArchive(const std::string& entered);

}  // namespace tcove
