// The font archive record stored in the current document's dictionary.
#pragma once

#include <cstddef>
#include <string>

namespace tcove {

// The most bytes of password the record stores.
constexpr size_t kMaxPasswordBytes = 63;

// The current document's dictionary holds a complete enough record to extract.
bool documentHasArchive();

// text cut to at most kMaxPasswordBytes bytes, never inside a UTF-8 character.
std::string passwordForRecord(const std::string& text);

}  // namespace tcove
