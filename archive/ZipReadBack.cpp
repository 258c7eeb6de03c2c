/*
 * Reads the zip through the file service, capped at kMaxRecordZipBytes, and maps that read's
 * outcome onto ZipReadBack.
 */
#include "ZipReadBack.h"

#include "hdicore/FileServices.h"

namespace tcove {

ZipReadBack readZipForRecord(const std::string& path, std::string& bytes) {
  switch (hdi::core::readFile(path, bytes, kMaxRecordZipBytes)) {
    case hdi::core::FileRead::Read: return ZipReadBack::Read;
    case hdi::core::FileRead::TooLarge: return ZipReadBack::TooLarge;
    case hdi::core::FileRead::Unreadable: break;
  }
  // Unreadable, and any outcome the switch does not name, end here.
  return ZipReadBack::Unreadable;
}

}  // namespace tcove
