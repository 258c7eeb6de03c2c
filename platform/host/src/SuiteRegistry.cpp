/*
 * Keeps the table of suites a host offers and counts which of them the plug-in holds. It also
 * provides the SP Basic suite, whose acquire and release route into the current host's registry.
 * Counts are kept per name and version and per name alone. Each acquire, release and
 * forgetAcquisitions moves the registry to a fresh version from a process-wide counter, and
 * isAcquiredConstant caches per-thread answers that hold only while that version is unchanged.
 */
#include "aihost/SuiteRegistry.h"

#include <cstring>

#include "aihost/Host.h"

namespace aihost {

namespace {

std::string describeSuite(const char* name, int32_t version) {
  return std::string("\"") + name + "\" version " + std::to_string(version);
}

// Acquiring and releasing are main-thread calls; the host says so when a plug-in breaks that.
void checkMainThread(Host& host, const char* function, const char* name, int32_t version) {
  // The problem is only recorded; the call goes on.
  if (!host.onMainThread())
    host.recordProblem(std::string(function) + " of " + describeSuite(name, version) + " off the main thread");
}

SPErr acquireSuite(const char* name, int32_t version, const void** suite) {
  Host* host = Host::current();
  // The out-pointer is checked before the host so that it can be cleared for every later failure.
  if (!suite) return kSPBadParameterError;
  *suite = nullptr;
  if (!host || !name) return kSPSuiteNotFoundError;
  checkMainThread(*host, "AcquireSuite", name, version);
  return host->suites().acquire(name, version, suite);
}

SPErr releaseSuite(const char* name, int32_t version) {
  Host* host = Host::current();
  if (!host || !name) return kSPSuiteNotFoundError;
  checkMainThread(*host, "ReleaseSuite", name, version);
  SPErr result = host->suites().release(name, version);
  if (result != kSPNoError)
    host->recordProblem("ReleaseSuite of " + describeSuite(name, version) + " that the plug-in does not hold");
  return result;
}

// A null on either side compares unequal, even when both are null.
AIBoolean isEqual(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

const SPBasicSuite kBasicSuite = {&acquireSuite, &releaseSuite, &isEqual};

// Shared by every registry, so no two registries or states receive the same version, and a
// registry built at a freed registry's address cannot match that registry's cached answers.
std::atomic<uint64_t> gNextVersion{1};

// An answer of isAcquiredConstant, good while its registry's version is the one it was given at.
struct Answer {
  const SuiteRegistry* registry;
  const char* name;
  uint64_t version;
  bool acquired;
};
const size_t kAnswersKept = 16;
// Kept per thread, so the fast path needs no lock; on a collision, the slot is overwritten.
thread_local Answer tAnswers[kAnswersKept];

}  // namespace

SuiteRegistry::SuiteRegistry() : version_(gNextVersion++) {}

void SuiteRegistry::add(const char* name, int32_t version, const void* table) {
  std::lock_guard<std::mutex> lock(mutex_);
  tables_[{name, version}] = table;
}

void SuiteRegistry::refuse(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  refused_.insert(name);
}

SPErr SuiteRegistry::acquire(const char* name, int32_t version, const void** table) {
  std::lock_guard<std::mutex> lock(mutex_);
  *table = nullptr;
  auto found = tables_.find({name, version});
  // A refused name is not found even when its table was added.
  if (found == tables_.end() || refused_.count(name)) return kSPSuiteNotFoundError;
  *table = found->second;
  ++counts_[found->first];
  // The per-name key views the name held by the tables_ entry, so that entry must outlive the
  // count.
  ++countsByName_[std::string_view(found->first.first)];
  version_ = gNextVersion++;
  return kSPNoError;
}

SPErr SuiteRegistry::release(const char* name, int32_t version) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto count = counts_.find({name, version});
  if (count == counts_.end()) return kSPSuiteNotFoundError;
  // Zero counts are erased, so acquired gives 0 and isAcquired gives false once every acquire has
  // been matched by a release.
  if (--count->second == 0) counts_.erase(count);
  auto byName = countsByName_.find(name);
  if (--byName->second == 0) countsByName_.erase(byName);
  version_ = gNextVersion++;
  return kSPNoError;
}

int32_t SuiteRegistry::acquired(const std::string& name, int32_t version) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto count = counts_.find({name, version});
  return count == counts_.end() ? 0 : count->second;
}

bool SuiteRegistry::isAcquired(std::string_view name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return countsByName_.find(name) != countsByName_.end();
}

bool SuiteRegistry::isAcquiredConstant(const char* name) const {
  const uintptr_t address = reinterpret_cast<uintptr_t>(name);
  // The slot comes from the name's address, not its text, so the cache suits names with a fixed
  // address such as string constants. For example, address 0x1234 gives 0x1234 ^ 0x123 ^ 0x12 =
  // 0x1305, which is slot 5.
  Answer& kept = tAnswers[(address ^ address >> 4 ^ address >> 8) % kAnswersKept];
  if (kept.registry == this && kept.name == name && kept.version == version_.load()) return kept.acquired;
  std::lock_guard<std::mutex> lock(mutex_);
  kept = Answer{this, name, version_.load(), countsByName_.find(name) != countsByName_.end()};
  return kept.acquired;
}

const SPBasicSuite* SuiteRegistry::basicSuite() const { return &kBasicSuite; }

std::map<std::pair<std::string, int32_t>, int32_t> SuiteRegistry::forgetAcquisitions() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::map<std::pair<std::string, int32_t>, int32_t> leaked;
  // Hands back the outstanding counts, all of them nonzero, and leaves the registry holding
  // nothing.
  leaked.swap(counts_);
  countsByName_.clear();
  version_ = gNextVersion++;
  return leaked;
}

}  // namespace aihost
