// Reading a written zip back whole, for a record entry whose size the host counts in 32 bits.
#pragma once

#include <cstdint>
#include <string>

namespace tcove {

// The largest zip a record entry holds: its size must stay under 2^31 bytes.
constexpr uint64_t kMaxRecordZipBytes = 0x7FFFFFFF;

enum class ZipReadBack { Read, Unreadable, TooLarge };

// Reads the regular file at path whole into bytes. TooLarge, reading nothing, from 2^31 bytes on;
// Unreadable when it cannot be opened or read whole. bytes is left empty unless Read.
ZipReadBack readZipForRecord(const std::string& path, std::string& bytes);

}  // namespace tcove
