// Whether bytes can be a zip at all, judged as zip readers find one: by its end record.
#pragma once

#include <vector>

namespace tcove {

// True when bytes hold a zip's end-of-central-directory record where readers look for it: its
// signature "PK\5\6" with the record's 22 bytes whole after it, no farther from the end than the
// record and the longest comment (65,535 bytes). Whatever else the bytes hold is left to the reader:
// bytes before the zip, bytes after it, a damaged entry. No bytes at all hold no record.
bool hasZipEndRecord(const std::vector<char>& bytes);

}  // namespace tcove
