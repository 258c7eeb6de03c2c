/*
 * Returns seconds since the Unix epoch from the host's CurrentTime, or from
 * std::chrono::system_clock when the host cannot give it.
 */
#include "HostClock.h"

#include <chrono>

#include "HostSuites.h"

namespace hdi {
namespace core {
namespace internal {

double currentSeconds() {
  const TCSystemSuite* system = systemSuite();
  double seconds = 0.0;
  // A missing function or a host error falls back to the system clock.
  if (system && system->CurrentTime && system->CurrentTime(&seconds) == kSPNoError) return seconds;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(now).count();
}

}  // namespace internal
}  // namespace core
}  // namespace hdi
