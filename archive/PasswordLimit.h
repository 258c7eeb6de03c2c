// The record keeps at most 63 bytes of password.
#pragma once

#include <cstddef>
#include <string>

namespace tcove {

constexpr size_t kMaxPasswordBytes = 63;

// text cut to at most kMaxPasswordBytes bytes, never inside a UTF-8 character.
std::string passwordForRecord(const std::string& text);

}  // namespace tcove
