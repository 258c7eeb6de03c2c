// What the host reads from a module's property list before it loads the module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace aihost {

struct PluginProperties {
  std::string entryName;
  std::string name;
};

// Reads the property list of a resource table (TCResources.h layout) and checks that it describes a
// plug-in this host can load: kind "SPEA", interface version 2, an entry point name. False and the
// failing check in error otherwise.
bool readPluginProperties(const uint8_t* blob, size_t size, PluginProperties& properties, std::string& error);

}  // namespace aihost
