// The one path from a suite's plain C function to the host's C++ code.
#pragma once

#include "SPBasic.h"
#include "aihost/Host.h"

namespace aihost {

// Runs work(host) for a function of suiteName on the current host (noting a call through a suite the
// plug-in does not hold); kSPBadParameterError when there is no host.
template <class Work>
AIErr onHost(const char* suiteName, Work work) {
  Host* host = Host::forSuite(suiteName);
  return host ? work(*host) : kSPBadParameterError;
}

}  // namespace aihost
