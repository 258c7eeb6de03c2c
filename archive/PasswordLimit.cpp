#include "PasswordLimit.h"

#include "Notices.h"

namespace tcove {

std::string passwordForRecord(const std::string& text) { return nv::utf8Prefix(text, kMaxPasswordBytes); }

}  // namespace tcove
