#include "ZipEndRecord.h"

#include <cstddef>
#include <cstring>

namespace tcove {

namespace {

const char kEndRecordSignature[] = {'P', 'K', 5, 6};
const size_t kEndRecordSize = 22;
const size_t kMaxCommentSize = 0xFFFF;

}  // namespace

bool hasZipEndRecord(const std::vector<char>& bytes) {
  if (bytes.size() < kEndRecordSize) return false;
  const size_t last = bytes.size() - kEndRecordSize;
  const size_t first = last > kMaxCommentSize ? last - kMaxCommentSize : 0;
  // From the end, where a zip without a comment has it.
  for (size_t at = last + 1; at-- > first;) {
    if (std::memcmp(bytes.data() + at, kEndRecordSignature, sizeof kEndRecordSignature) == 0) return true;
  }
  return false;
}

}  // namespace tcove
