/*
 * Checks a module's resource table as a loadable plug-in, in this order: the property list, its
 * kind, its interface version and its entry point. PluginProperties is filled only when every
 * check passes.
 */
#include "PluginProperties.h"

#include "TCResources.h"

namespace aihost {

bool readPluginProperties(const uint8_t* blob, size_t size, PluginProperties& properties, std::string& error) {
  const uint8_t* pipl = nullptr;
  uint32_t piplSize = 0;
  if (!TCFindResource(blob, size, kTCResourceTypePiPL, kTCPiPLResourceID, &pipl, &piplSize)) {
    error = "has no plug-in property list";
    return false;
  }
  // The kind is four characters with no terminator, so it is always read as a string of length 4.
  char kind[4];
  if (!TCPiPLCode(pipl, piplSize, kTCPiPLKeyKind, kind)) {
    error = "property list names no plug-in kind";
    return false;
  }
  if (std::string(kind, 4) != kTCPiPLKindPlugin) {
    // kTCPiPLKindPlugin joins this message by literal concatenation, so it must stay a
    // string-literal macro.
    error = "plug-in kind is \"" + std::string(kind, 4) + "\", not \"" kTCPiPLKindPlugin "\"";
    return false;
  }
  uint32_t version = 0;
  if (!TCPiPLInt(pipl, piplSize, kTCPiPLKeyInterfaceVersion, &version)) {
    error = "property list names no interface version";
    return false;
  }
  if (version != kTCPiPLInterfaceVersion) {
    error = "interface version " + std::to_string(version) + ", not " + std::to_string(kTCPiPLInterfaceVersion);
    return false;
  }
  const char* text = nullptr;
  if (!TCPiPLString(pipl, piplSize, kTCPiPLKeyEntryPoint, &text) || !*text) {
    error = "property list names no entry point";
    return false;
  }
  properties.entryName = text;
  // A missing name is not an error; it becomes empty. entryName was copied out first, so reusing
  // text here does not change it.
  properties.name = TCPiPLString(pipl, piplSize, kTCPiPLKeyName, &text) ? text : "";
  return true;
}

}  // namespace aihost
