// Byte-level text helpers of the host's document code: UTF-8 checks and base64.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace aihost {

// True when bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(const std::string& bytes);
// The length of the well-formed UTF-8 sequence starting at bytes[at] (at < size) with its code point;
// 0 when none starts there.
size_t utf8SequenceAt(const std::string& bytes, size_t at, uint32_t& codePoint);
// Number of code points of well-formed UTF-8.
size_t utf8CodePointCount(const std::string& utf8);

// Standard base64 with padding.
std::string base64Encode(const std::string& bytes);
// False when text is not standard padded base64 (blanks are not allowed).
bool base64Decode(const std::string& text, std::string& bytes);

}  // namespace aihost
