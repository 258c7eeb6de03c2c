#include "About.h"
#include "Globals.h"
#include "Plugin.h"
#include "Preferences.h"

namespace tcove {

void Plugin::postStartup() {
  if (!gGlobals.enabled) return;
  if (gAbout) gAbout->buildWindows();
  if (gPrefs) gPrefs->postStartup();
}

void Plugin::updatePanel() {}
void Plugin::layoutPanel() {}
void Plugin::onAutoToggle() {}
void Plugin::onRequirePassword() {}
void Plugin::onPasswordChanged() {}
void Plugin::onUpdateArchive() {}
void Plugin::onExtractArchive() {}
void Plugin::onFlyoutEntry() {}

}  // namespace tcove
