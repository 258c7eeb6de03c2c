// The suites the host serves by name and version, counted per acquiring plug-in.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "SPBasic.h"

namespace aihost {

class SuiteRegistry {
 public:
  SuiteRegistry();

  // Serves table for name/version; the table must outlive the host.
  void add(const char* name, int32_t version, const void* table);
  // Makes the host refuse name (all versions) from now on, as a host without it would.
  void refuse(const std::string& name);

  SPErr acquire(const char* name, int32_t version, const void** table);
  SPErr release(const char* name, int32_t version);

  // Outstanding acquisitions of name/version.
  int32_t acquired(const std::string& name, int32_t version) const;
  // True while at least one acquisition of name (any version) is outstanding.
  bool isAcquired(std::string_view name) const;
  // The same for a name that the host's suites give as a constant (text that never changes at its
  // address). Asked on every suite call, so each thread keeps its last answers by the name's address
  // until the next acquisition or release.
  bool isAcquiredConstant(const char* name) const;
  const SPBasicSuite* basicSuite() const;
  // Forgets every outstanding acquisition (the plug-in was unloaded); returns them, by name and
  // version, with their counts, for the host to record as leaked.
  std::map<std::pair<std::string, int32_t>, int32_t> forgetAcquisitions();

 private:
  std::map<std::pair<std::string, int32_t>, const void*> tables_;
  std::map<std::pair<std::string, int32_t>, int32_t> counts_;
  // The outstanding acquisitions of each name, all versions together; the names are those of tables_.
  std::unordered_map<std::string_view, int32_t> countsByName_;
  std::set<std::string> refused_;
  // Changes with every acquisition and release, and is never that of another registry of the process.
  std::atomic<uint64_t> version_;
  // Some suite functions run on other threads and check what is acquired.
  mutable std::mutex mutex_;
};

}  // namespace aihost
