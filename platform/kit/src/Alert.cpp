/*
 * Shows text in the host's one-button alert; nothing appears when the system suite or its alert
 * function is unavailable.
 */
#include "hdicore/Alert.h"

#include "HostSuites.h"

namespace hdi {
namespace core {

void alert(const std::string& text) {
  const TCSystemSuite* system = internal::pluginSuite<TCSystemSuite>(kTCSystemSuite, kTCSystemSuiteVersion);
  if (system && system->OneButtonAlert) system->OneButtonAlert(text.c_str());
}

}  // namespace core
}  // namespace hdi
