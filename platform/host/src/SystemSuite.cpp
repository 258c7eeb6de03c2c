/*
 * Serves the TC System suite: clock time, folders, machine identifier, modifier keys, bitness, a
 * one-button alert, scheduled and posted callbacks, and network settings, each read from or passed
 * to the current host. Functions with a single out-parameter go through withOut, which fails on a
 * null out-pointer before any work is done.
 */
#include <string>

#include "CoreSuites.h"
#include "SuiteCall.h"
#include "TCSystem.h"
#include "aihost/Alerts.h"
#include "aihost/Clock.h"
#include "aihost/Host.h"
#include "aihost/Runtime.h"
#include "aihost/SuiteRegistry.h"

namespace aihost {

namespace {

// Every function's out-parameter must be there.
template <class Out, class Work>
AIErr withOut(Out* out, Work work) {
  return onHost(kTCSystemSuite, [&](Host& host) -> AIErr {
    if (!out) return kSPBadParameterError;
    work(host, *out);
    return kSPNoError;
  });
}

AIErr currentTime(double* seconds) {
  return withOut(seconds, [](Host& host, double& out) { out = host.clock().now(); });
}

AIErr dataFolder(const char** path) {
  return withOut(path, [](Host& host, const char*& out) { out = host.runtime().dataFolder().c_str(); });
}

AIErr folderPath(int32_t kind, const char** path) {
  return withOut(path, [kind](Host& host, const char*& out) {
    // Only the user-writable kind has a path, and asking for it creates the folder; any other kind
    // gets an empty string and still succeeds.
    out = kind == kTCFolderUserWritable ? host.runtime().userFolder().c_str() : "";
  });
}

AIErr machineIdentifier(const char** id) {
  return withOut(id, [](Host& host, const char*& out) { out = host.runtime().machineId().c_str(); });
}

AIErr modifierKeys(int32_t* bits) {
  return withOut(bits, [](Host& host, int32_t& out) { out = host.runtime().modifiers(); });
}

AIErr bitness(int32_t* bits) {
  return withOut(bits, [](Host& host, int32_t& out) { out = host.runtime().bitness(); });
}

AIErr oneButtonAlert(const char* text) {
  return onHost(kTCSystemSuite, [&](Host& host) -> AIErr {
    if (!text) return kSPBadParameterError;
    host.alerts().show("alert", text);
    return kSPNoError;
  });
}

AIErr callAfterDelay(double delaySeconds, TCTaskProc proc, void* data) {
  return onHost(kTCSystemSuite, [&](Host& host) -> AIErr {
    if (!proc) return kSPBadParameterError;
    // Delayed calls are accepted only on the main thread; a call from any other thread is recorded
    // and refused.
    if (!host.onMainThread()) {
      host.recordProblem("TC System Suite: CallAfterDelay off the main thread");
      return kSPBadParameterError;
    }
    // proc and data are copied into the task, so the caller's arguments need not outlive this
    // call.
    host.clock().callAfter(delaySeconds, [proc, data] { proc(data); });
    return kSPNoError;
  });
}

AIErr postToMainThread(TCTaskProc proc, void* data) {
  return onHost(kTCSystemSuite, [&](Host& host) -> AIErr {
    if (!proc) return kSPBadParameterError;
    // Unlike callAfterDelay, this function has no main-thread check, so any thread may post.
    host.clock().post([proc, data] { proc(data); });
    return kSPNoError;
  });
}

AIErr networkSettings(const char** resolveEntry, const char** caFile) {
  return onHost(kTCSystemSuite, [&](Host& host) -> AIErr {
    if (!resolveEntry || !caFile) return kSPBadParameterError;
    *resolveEntry = host.runtime().resolveEntry().c_str();
    *caFile = host.runtime().caFile().c_str();
    return kSPNoError;
  });
}

// This is positional initialization, so the order must match the TCSystemSuite fields.
const TCSystemSuite kSystemSuite = {&currentTime,      &dataFolder,     &folderPath,     &machineIdentifier,
                                    &modifierKeys,     &bitness,        &oneButtonAlert, &callAfterDelay,
                                    &postToMainThread, &networkSettings};

}  // namespace

void installSystemSuite(Host& host) { host.suites().add(kTCSystemSuite, kTCSystemSuiteVersion, &kSystemSuite); }

}  // namespace aihost
