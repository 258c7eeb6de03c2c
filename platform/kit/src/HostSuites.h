// The kit's only way to the host: suites acquired through the basic suite the host hands to PluginMain.
#pragma once

#include <cstdint>

#include "SPBasic.h"
#include "TCSystem.h"
#include "hdicore/Plugin.h"

namespace hdi {
namespace core {
namespace internal {

// Stored by PluginMain from every message; null before the first one.
const SPBasicSuite* basicSuite();
void setBasicSuite(const SPBasicSuite* basic);

// Acquires a suite on first use and keeps it until releaseAllSuites(); null when the host refuses it
// or no basic suite is known yet.
const void* acquireSuite(const char* name, int32_t version);
void releaseAllSuites();
// The suite when it is acquired already, else null; never acquires (for work done while shutting down).
const void* heldSuite(const char* name, int32_t version);

template <class Suite>
const Suite* suite(const char* name, int32_t version) {
  return static_cast<const Suite*>(acquireSuite(name, version));
}

// For kit operations that act on the host for the plug-in: null while the kit has no plug-in object,
// so that they do nothing then.
template <class Suite>
const Suite* pluginSuite(const char* name, int32_t version) {
  return Plugin::instance() ? suite<Suite>(name, version) : nullptr;
}

inline const TCSystemSuite* systemSuite() {
  return suite<TCSystemSuite>(kTCSystemSuite, kTCSystemSuiteVersion);
}

}  // namespace internal
}  // namespace core
}  // namespace hdi
