// Room for large values (document text, base64, binary entries) that the host fills at once.
#pragma once

#include <string>

namespace aihost {

// Reserves room for size bytes in text. A large buffer asks to be backed by huge pages, so writing it
// the first time costs a few page faults instead of one per 4 KB.
void reserveLarge(std::string& text, size_t size);

}  // namespace aihost
