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
  if (!host.onMainThread())
    host.recordProblem(std::string(function) + " of " + describeSuite(name, version) + " off the main thread");
}

SPErr acquireSuite(const char* name, int32_t version, const void** suite) {
  Host* host = Host::current();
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

AIBoolean isEqual(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

const SPBasicSuite kBasicSuite = {&acquireSuite, &releaseSuite, &isEqual};

}  // namespace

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
  if (found == tables_.end() || refused_.count(name)) return kSPSuiteNotFoundError;
  *table = found->second;
  ++counts_[found->first];
  return kSPNoError;
}

SPErr SuiteRegistry::release(const char* name, int32_t version) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto count = counts_.find({name, version});
  if (count == counts_.end()) return kSPSuiteNotFoundError;
  if (--count->second == 0) counts_.erase(count);
  return kSPNoError;
}

int32_t SuiteRegistry::acquired(const std::string& name, int32_t version) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto count = counts_.find({name, version});
  return count == counts_.end() ? 0 : count->second;
}

bool SuiteRegistry::isAcquired(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto first = counts_.lower_bound({name, INT32_MIN});
  return first != counts_.end() && first->first.first == name;
}

const SPBasicSuite* SuiteRegistry::basicSuite() const { return &kBasicSuite; }

std::map<std::pair<std::string, int32_t>, int32_t> SuiteRegistry::forgetAcquisitions() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::map<std::pair<std::string, int32_t>, int32_t> leaked;
  leaked.swap(counts_);
  return leaked;
}

}  // namespace aihost
