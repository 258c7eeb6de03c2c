// The suites the host serves by name and version, counted per acquiring plug-in.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "SPBasic.h"

namespace aihost {

class SuiteRegistry {
 public:
  // Serves table for name/version; the table must outlive the host.
  void add(const char* name, int32_t version, const void* table);
  // Makes the host refuse name (all versions) from now on, as a host without it would.
  void refuse(const std::string& name);

  SPErr acquire(const char* name, int32_t version, const void** table);
  SPErr release(const char* name, int32_t version);

  // Outstanding acquisitions of name/version.
  int32_t acquired(const std::string& name, int32_t version) const;
  // True while at least one acquisition of name (any version) is outstanding.
  bool isAcquired(const std::string& name) const;
  const SPBasicSuite* basicSuite() const;
  // Forgets every outstanding acquisition (the plug-in was unloaded); returns them, by name and
  // version, with their counts, for the host to record as leaked.
  std::map<std::pair<std::string, int32_t>, int32_t> forgetAcquisitions();

 private:
  std::map<std::pair<std::string, int32_t>, const void*> tables_;
  std::map<std::pair<std::string, int32_t>, int32_t> counts_;
  std::set<std::string> refused_;
  // Some suite functions run on other threads and check what is acquired.
  mutable std::mutex mutex_;
};

}  // namespace aihost
