/*
 * Serves the memory-handle and text-paint suites to the plug-in. The C entry points go through
 * onHost to the current host's HeldSuites, which records every handle it allocates. That record
 * lets disposeHandle reject foreign or repeated frees, and lets unloading free whatever is left.
 */
#include "HeldSuites.h"

#include <cstdlib>

#include "AIATEPaint.h"
#include "AIMdMemory.h"
#include "SuiteCall.h"
#include "aihost/Host.h"
#include "aihost/SuiteRegistry.h"

namespace aihost {

namespace {

AIErr newHandle(int32_t size, void** handle) {
  return onHost(kAIMdMemorySuite, [&](Host& host) { return host.heldSuites().newHandle(size, handle); });
}

AIErr disposeHandle(void* handle) {
  return onHost(kAIMdMemorySuite, [&](Host& host) { return host.heldSuites().disposeHandle(handle); });
}

// The host's text has no paint attributes: no features set a fill colour.
AIErr hasFillColor(ATECharFeaturesRef features, AIBoolean* hasFill) {
  return onHost(kAIATEPaintSuite, [&](Host&) -> AIErr {
    if (!features || !hasFill) return kSPBadParameterError;
    *hasFill = 0;
    return kSPNoError;
  });
}

// Aggregate initialisation fills members in declaration order, so these functions must follow the
// member order of the suite structures.
const AIMdMemorySuite kMdMemorySuite = {&newHandle, &disposeHandle};
const AIATEPaintSuite kATEPaintSuite = {&hasFillColor};

}  // namespace

HeldSuites::HeldSuites(Host& host) : host_(host) {}

HeldSuites::~HeldSuites() { forgetHandles(); }

void HeldSuites::installSuites() {
  host_.suites().add(kAIMdMemorySuite, kAIMdMemorySuiteVersion, &kMdMemorySuite);
  host_.suites().add(kAIATEPaintSuite, kAIATEPaintSuiteVersion, &kATEPaintSuite);
}

AIErr HeldSuites::newHandle(int32_t size, void** handle) {
  if (!handle || size < 0) return kSPBadParameterError;
  *handle = std::malloc(size > 0 ? static_cast<size_t>(size) : 1);
  if (!*handle) return kSPOutOfMemoryError;
  handles_.insert(*handle);
  return kSPNoError;
}

AIErr HeldSuites::disposeHandle(void* handle) {
  if (!handle) return kSPNoError;
  // Erase returns 0 for a pointer not in the set, so a double dispose or a pointer made elsewhere
  // is reported and never reaches free.
  if (!handles_.erase(handle)) {
    host_.recordProblem("AI MdMemory Suite: DisposeHandle of a handle the host did not make or already disposed");
    return kSPBadParameterError;
  }
  std::free(handle);
  return kSPNoError;
}

size_t HeldSuites::forgetHandles() {
  size_t count = handles_.size();
  // Frees without reporting; the caller decides whether the returned count is a problem.
  for (void* handle : handles_) std::free(handle);
  handles_.clear();
  return count;
}

}  // namespace aihost
