// Whether bytes hold a zip that unzip tools can open, judged without inflating any entry.
#pragma once

#include <vector>

namespace tcove {

// True when bytes are a consistent zip: its end record, central directory and the local header of
// every entry agree. An empty zip (the end record alone) is readable; no bytes at all are not.
bool isReadableZip(const std::vector<char>& bytes);

}  // namespace tcove
