/*
 * Caches the suite tables acquired through the host's basic suite in a map keyed by name and
 * version, so each pair is acquired from the host only once until releaseAllSuites.
 * releaseAllSuites releases every cached pair and then empties the cache. heldSuite only reads the
 * cache.
 */
#include "HostSuites.h"

#include <map>
#include <string>
#include <utility>

namespace hdi {
namespace core {
namespace internal {

namespace {

const SPBasicSuite* gKitBasicSuite = nullptr;

using SuiteKey = std::pair<std::string, int32_t>;

std::map<SuiteKey, const void*>& acquiredSuites() {
  // A function-local static, built on first use.
  static std::map<SuiteKey, const void*> suites;
  return suites;
}

}  // namespace

const SPBasicSuite* basicSuite() { return gKitBasicSuite; }

void setBasicSuite(const SPBasicSuite* basic) { gKitBasicSuite = basic; }

const void* acquireSuite(const char* name, int32_t version) {
  auto& suites = acquiredSuites();
  const SuiteKey key(name, version);
  auto found = suites.find(key);
  // A cached suite skips the host. A refused suite is not cached, so the host is asked again on
  // the next call.
  if (found != suites.end()) return found->second;
  if (!gKitBasicSuite || !gKitBasicSuite->AcquireSuite) return nullptr;
  const void* table = nullptr;
  if (gKitBasicSuite->AcquireSuite(name, version, &table) != kSPNoError || !table) return nullptr;
  suites.emplace(key, table);
  return table;
}

const void* heldSuite(const char* name, int32_t version) {
  const auto& suites = acquiredSuites();
  auto found = suites.find(SuiteKey(name, version));
  return found == suites.end() ? nullptr : found->second;
}

void releaseAllSuites() {
  auto& suites = acquiredSuites();
  if (gKitBasicSuite && gKitBasicSuite->ReleaseSuite) {
    // Releases each pair once. Without a basic suite the cache is emptied without releasing
    // anything.
    for (const auto& entry : suites) gKitBasicSuite->ReleaseSuite(entry.first.first.c_str(), entry.first.second);
  }
  suites.clear();
}

}  // namespace internal
}  // namespace core
}  // namespace hdi
