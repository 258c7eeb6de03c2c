/*
 * Serves the SP Plugins suite, whose two functions set and read the host's plug-in name and accept
 * only the plug-in's own reference.
 */
#include "CoreSuites.h"
#include "SPPlugins.h"
#include "SuiteCall.h"
#include "aihost/Host.h"
#include "aihost/SuiteRegistry.h"

namespace aihost {

namespace {

// A null or foreign reference records a problem naming the calling function, and that function
// fails.
bool isSelf(Host& host, SPPluginRef plugin, const char* function) {
  if (plugin && plugin == host.pluginRef()) return true;
  host.recordProblem(std::string("SP Plugins Suite: ") + function + " with a plug-in reference that is not self");
  return false;
}

SPErr setPluginName(SPPluginRef plugin, const char* name) {
  return onHost(kSPPluginsSuite, [&](Host& host) -> AIErr {
    // A null name is rejected before isSelf runs, so it fails without a recorded problem.
    if (!name || !isSelf(host, plugin, "SetPluginName")) return kSPBadParameterError;
    host.setPluginName(name);
    return kSPNoError;
  });
}

SPErr getPluginName(SPPluginRef plugin, const char** name) {
  return onHost(kSPPluginsSuite, [&](Host& host) -> AIErr {
    if (!name || !isSelf(host, plugin, "GetPluginName")) return kSPBadParameterError;
    *name = host.pluginNameText();
    return kSPNoError;
  });
}

const SPPluginsSuite kPluginsSuite = {&setPluginName, &getPluginName};

}  // namespace

void installPluginsSuite(Host& host) { host.suites().add(kSPPluginsSuite, kSPPluginsSuiteVersion, &kPluginsSuite); }

}  // namespace aihost
