/*
 * Fills the global suite pointers at start-up and gives the suites back at shutdown. acquire
 * records the name and version of each suite it actually obtains in gHeldSuites, and
 * releaseHostSuites returns exactly those. hostSuitesAvailable tells callers whether the required
 * suites are present and not yet released, since release leaves the pointers as they were.
 */
#include "HostSuitePointers.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hdicore/PluginMain.h"

const AIDocumentSuite* gDocumentSuite = nullptr;
const AIArraySuite* gArraySuite = nullptr;
const AIDictionarySuite* gDictionarySuite = nullptr;
const AIEntrySuite* gEntrySuite = nullptr;
const AIMatchingArtSuite* gMatchingArtSuite = nullptr;
const AITextFrameSuite* gTextFrameSuite = nullptr;
const AIFontSuite* gFontSuite = nullptr;
const AIFilePathSuite* gFilePathSuite = nullptr;
const AIMdMemorySuite* gMdMemorySuite = nullptr;
const AIATEPaintSuite* gATEPaintSuite = nullptr;
const AIUnicodeStringSuite* gUnicodeStringSuite = nullptr;
const AIUserSuite* gUserSuite = nullptr;
const AIPreferenceSuite* gPreferenceSuite = nullptr;

namespace tcove {

namespace {

// Name and version of every suite acquired and not yet given back, in acquisition order.
std::vector<std::pair<std::string, int32_t>> gHeldSuites;
// Starts true, so hostSuitesAvailable is false before the first acquisition.
bool gSuitesReleased = true;

template <class Suite>
void acquire(const char* name, int32_t version, const Suite*& pointer) {
  const void* table = nullptr;
  // The result code is ignored; success is judged by a non-null table, and a suite not obtained
  // leaves its pointer null and is not recorded for release.
  gBasicSuite->AcquireSuite(name, version, &table);
  pointer = static_cast<const Suite*>(table);
  if (table) gHeldSuites.emplace_back(name, version);
}

}  // namespace

void acquireHostSuites() {
  // Without a basic suite nothing is acquired and gSuitesReleased keeps its value.
  if (!gBasicSuite || !gBasicSuite->AcquireSuite) return;
  acquire(kAIDocumentSuite, kAIDocumentSuiteVersion, gDocumentSuite);
  acquire(kAIArraySuite, kAIArraySuiteVersion, gArraySuite);
  acquire(kAIDictionarySuite, kAIDictionarySuiteVersion, gDictionarySuite);
  acquire(kAIEntrySuite, kAIEntrySuiteVersion, gEntrySuite);
  acquire(kAIMatchingArtSuite, kAIMatchingArtSuiteVersion, gMatchingArtSuite);
  acquire(kAITextFrameSuite, kAITextFrameSuiteVersion, gTextFrameSuite);
  acquire(kAIFontSuite, kAIFontSuiteVersion, gFontSuite);
  acquire(kAIFilePathSuite, kAIFilePathSuiteVersion, gFilePathSuite);
  acquire(kAIMdMemorySuite, kAIMdMemorySuiteVersion, gMdMemorySuite);
  acquire(kAIATEPaintSuite, kAIATEPaintSuiteVersion, gATEPaintSuite);
  acquire(kAIUnicodeStringSuite, kAIUnicodeStringSuiteVersion, gUnicodeStringSuite);
  acquire(kAIUserSuite, kAIUserSuiteVersion, gUserSuite);
  // Acquired only while its pointer is null, so a second acquireHostSuites does not acquire it
  // again; the other suites would be recorded twice and released once per record.
  if (!gPreferenceSuite) acquire(kAIPreferenceSuite, kAIPreferenceSuiteVersion, gPreferenceSuite);
  // Cleared even when some acquisitions failed; hostSuitesAvailable checks the pointers
  // separately.
  gSuitesReleased = false;
}

void releaseHostSuites() {
  // Set first, so availability reads false during and after release even though the pointers keep
  // their values.
  gSuitesReleased = true;
  if (gBasicSuite && gBasicSuite->ReleaseSuite) {
    for (const auto& suite : gHeldSuites) gBasicSuite->ReleaseSuite(suite.first.c_str(), suite.second);
  }
  // The records are dropped even when the host offers no ReleaseSuite.
  gHeldSuites.clear();
}

bool hostSuitesAvailable() {
  // Only these eight suites are required; the matching art, text frame, metadata memory, ATE paint
  // and preference suites may be missing.
  return !gSuitesReleased && gDocumentSuite && gArraySuite && gDictionarySuite && gEntrySuite && gFontSuite &&
         gFilePathSuite && gUnicodeStringSuite && gUserSuite;
}

}  // namespace tcove
