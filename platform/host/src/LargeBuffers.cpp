#include "LargeBuffers.h"

#include <sys/mman.h>

#include <cstdint>

namespace aihost {

namespace {

const uintptr_t kHugePage = uintptr_t(2) << 20;

}  // namespace

void reserveLarge(std::string& text, size_t size) {
  text.reserve(size);
  if (size < 2 * kHugePage) return;
  // Only whole huge pages inside the buffer; refused where the kernel has none to give.
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(text.data()) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(text.data()) + size) & ~(kHugePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace aihost
