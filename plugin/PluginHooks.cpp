// The plug-in's side of the kit's entry routine: the one plug-in object's creation and destruction.
#include "About.h"
#include "Plugin.h"
#include "Preferences.h"

tcove::Plugin* gPlugin = nullptr;
nv::About* gAbout = nullptr;
nv::nvPrefs* gPrefs = nullptr;

namespace tcove {

bool createPluginObject(hdi::core::Plugin* corePlugin) {
  gPlugin = new Plugin(corePlugin);
  corePlugin->setStartupCallback(HDI_CORE_CALLBACK(tcove::Plugin, gPlugin, startup));
  corePlugin->setPostStartupCallback(HDI_CORE_CALLBACK(tcove::Plugin, gPlugin, postStartup));
  corePlugin->setPreShutdownCallback(HDI_CORE_CALLBACK(tcove::Plugin, gPlugin, preShutdown));
  corePlugin->setShutdownCallback(HDI_CORE_CALLBACK(tcove::Plugin, gPlugin, shutdown));
  return true;
}

void destroyPluginObject(hdi::core::Plugin*) {
  if (gPlugin) {
    gPlugin->corePlugin = nullptr;
    delete gPlugin;
  }
  gPlugin = nullptr;
}

}  // namespace tcove

namespace hdi {
namespace core {
namespace hooks {

bool createPlugin(Plugin* corePlugin) { return tcove::createPluginObject(corePlugin); }

void destroyPlugin(Plugin* corePlugin) { tcove::destroyPluginObject(corePlugin); }

}  // namespace hooks
}  // namespace core
}  // namespace hdi
