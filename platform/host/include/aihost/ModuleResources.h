// Reading a module's embedded resource table (TCResources.h layout) from its file, without loading it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace aihost {

// Copies the ".tcrsrc" section of the ELF64 file at modulePath into blob. On failure returns false,
// leaves blob empty and says why in error (file unreadable, not an ELF64 file, malformed section
// headers, no such section, or a section that does not hold a valid resource table).
bool readModuleResources(const std::string& modulePath, std::vector<uint8_t>& blob, std::string& error);

}  // namespace aihost
