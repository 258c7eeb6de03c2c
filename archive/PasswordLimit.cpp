#include "PasswordLimit.h"

namespace tcove {

std::string passwordForRecord(const std::string& text) {
  if (text.size() <= kMaxPasswordBytes) return text;
  size_t length = kMaxPasswordBytes;
  // Back off to the first byte of the character that would be split.
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  return text.substr(0, length);
}

}  // namespace tcove
