// Suites the plug-in acquires and holds but barely calls: memory handles and the text engine's paint.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>

#include "SPBasic.h"

namespace aihost {

class Host;

class HeldSuites {
 public:
  explicit HeldSuites(Host& host);
  ~HeldSuites();
  void installSuites();

  AIErr newHandle(int32_t size, void** handle);
  AIErr disposeHandle(void* handle);
  // Frees the handles still outstanding (the plug-in was unloaded); returns how many there were.
  size_t forgetHandles();

 private:
  Host& host_;
  std::set<void*> handles_;
};

}  // namespace aihost
