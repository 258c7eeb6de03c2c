// A stand-in host for kit tests: a basic suite that serves only the system suite, whose clock is
// set by the test and whose data folder is a fresh temporary folder. One at a time per process.
#pragma once

#include <cstring>
#include <string>

#include "HostSuites.h"
#include "SPBasic.h"
#include "TCSystem.h"
#include "TempFolder.h"

namespace typecove_test {

class FakeSystemSuite {
 public:
  // Installs itself as the kit's host; the kit acquires the system suite from it on first use.
  FakeSystemSuite() {
    active() = this;
    hdi::core::internal::releaseAllSuites();
    hdi::core::internal::setBasicSuite(&basicSuite());
  }
  ~FakeSystemSuite() {
    hdi::core::internal::releaseAllSuites();
    hdi::core::internal::setBasicSuite(nullptr);
    active() = nullptr;
  }
  FakeSystemSuite(const FakeSystemSuite&) = delete;
  FakeSystemSuite& operator=(const FakeSystemSuite&) = delete;

  void setClock(double secondsSinceEpoch) { clock_ = secondsSinceEpoch; }
  const std::string& dataFolder() const { return dataFolder_.path(); }
  // Acquisitions minus releases of the system suite.
  int acquiredCount() const { return acquired_; }

 private:
  static FakeSystemSuite*& active() {
    static FakeSystemSuite* current = nullptr;
    return current;
  }

  static SPErr acquire(const char* name, int32_t version, const void** suite) {
    if (std::strcmp(name, kTCSystemSuite) != 0 || version != kTCSystemSuiteVersion || !active()) {
      *suite = nullptr;
      return kSPSuiteNotFoundError;
    }
    ++active()->acquired_;
    *suite = &systemTable();
    return kSPNoError;
  }
  static SPErr release(const char* name, int32_t version) {
    if (std::strcmp(name, kTCSystemSuite) != 0 || version != kTCSystemSuiteVersion || !active()) {
      return kSPSuiteNotFoundError;
    }
    --active()->acquired_;
    return kSPNoError;
  }
  static AIBoolean isEqual(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

  static AIErr currentTime(double* seconds) {
    *seconds = active()->clock_;
    return kSPNoError;
  }
  static AIErr dataFolderPath(const char** path) {
    *path = active()->dataFolder_.path().c_str();
    return kSPNoError;
  }

  static const SPBasicSuite& basicSuite() {
    static const SPBasicSuite suite = {&acquire, &release, &isEqual};
    return suite;
  }
  // Only what the kit's clock and file services ask for; the rest is absent.
  static const TCSystemSuite& systemTable() {
    static const TCSystemSuite suite = {&currentTime, &dataFolderPath, nullptr, nullptr, nullptr,
                                        nullptr,      nullptr,         nullptr, nullptr, nullptr};
    return suite;
  }

  TempFolder dataFolder_;
  double clock_ = 0.0;
  int acquired_ = 0;
};

}  // namespace typecove_test
