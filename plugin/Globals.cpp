/*
 * Decides each run whether the plug-in is active. When the host's major version differs from the
 * target, it warns at most once per target version, using an integer preference named from the
 * plug-in's name and target version. Listed computer identifiers have the notice recorded as shown
 * without the alert.
 */
#include "Globals.h"

#include <algorithm>
#include <iterator>

#include "Notices.h"
#include "ProductInfo.h"
#include "hdicore/Alert.h"
#include "hdicore/Illustrator.h"

nvGlobals gGlobals;

namespace {

using namespace tcove::product;

// The maker's own computers: they record the notice as shown without showing it.
const char* const kExemptComputers[] = {
    "4f1c9a2e-7d3b-4e85-b6a0-93c2d7e1f058",
    "b83e0d47-2a6f-4c19-8e5d-17f4a9c3b2e6",
    "e5a7c310-9b4d-4f2e-a861-0d3f6b8c7a94",
};

const char kLaunchedSuffix[] = "launchedThisVersion";

// Stored values of the launched preference.
const int32_t kNoticeNotShown = 0;
const int32_t kNoticeShown = 1;
// init never writes this value; when the preference holds it, the plug-in stays inactive for the
// run.
const int32_t kStayInactive = 2;

bool isExemptComputer(const std::string& identifier) {
  // An exact, case-sensitive match against the listed identifiers.
  return std::find(std::begin(kExemptComputers), std::end(kExemptComputers), identifier) != std::end(kExemptComputers);
}

// With target 26 and running version 27, the text reads "...built for ... version 26; you are
// running version 27."
std::string versionNotice(const std::string& name, int32_t runningVersion) {
  std::string notice =
      "The $PluginName plugin was built for Adobe Illustrator version $targetVer; you are running version "
      "$appVer. You may remove it from the plugins folder if it fails to function properly. It is "
      "recommended that you download the correct version of this plugin at:\n" +
      std::string(kMakerSiteURL) + "/downloads/plugins.";
  notice = nv::replaceAll(notice, "$PluginName", name);
  notice = nv::replaceAll(notice, "$targetVer", std::to_string(kTargetMajorVersion));
  return nv::replaceAll(notice, "$appVer", std::to_string(runningVersion));
}

}  // namespace

nvBaseGlobals::~nvBaseGlobals() = default;

nvGlobals::~nvGlobals() = default;

void nvBaseGlobals::init(const std::string& name) {
  // Set before any check, so a matching host version returns with the plug-in active.
  enabled = true;
  hdi::core::Illustrator* application = hdi::core::Illustrator::instance();
  const int32_t runningVersion = application->majorVersion();
  if (runningVersion == kTargetMajorVersion) return;

  // For name "Foo" and target 26 the prefix is "NvFoo-26".
  const std::string prefix = "Nv" + name + "-" + std::to_string(kTargetMajorVersion);
  // If the read leaves launched untouched, the notice counts as not shown.
  int32_t launched = kNoticeNotShown;
  application->getIntegerAppPref(prefix, kLaunchedSuffix, launched);
  if (launched == kNoticeNotShown) {
    if (!isExemptComputer(application->machineIdentifier())) hdi::core::alert(versionNotice(name, runningVersion));
    // Written even on a listed computer, so the alert is never raised there and the notice is
    // shown once wherever the preference persists.
    application->putIntegerAppPref(prefix, kLaunchedSuffix, kNoticeShown);
  }
  // Stored value 1 leaves enabled true.
  if (launched == kStayInactive) enabled = false;
}
