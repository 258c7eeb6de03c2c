#include "WorkspaceFiles.h"

#include "Notices.h"
#include "ZipWriter.h"

namespace tcove {

std::string numberedFileName(const std::string& fileName, int number) {
  const size_t dot = fileName.rfind('.');
  const size_t end = dot == std::string::npos || dot == 0 ? fileName.size() : dot;
  const std::string numbering = " " + std::to_string(number);
  const size_t room = kMaxFileNameBytes - numbering.size();
  std::string stem = fileName.substr(0, end);
  std::string extension = fileName.substr(end);
  if (extension.size() > room) {
    extension = nv::utf8Prefix(extension, room);
    stem.clear();
  }
  return nv::utf8Prefix(stem, room - extension.size()) + numbering + extension;
}

hdi::core::FileCopy WorkspaceFiles::copy(const std::string& source, const std::string& fileName,
                                         std::string& destination) {
  const auto copied = nameOfSource_.find(source);
  if (copied != nameOfSource_.end()) {
    destination = folder_ + copied->second;
    return hdi::core::FileCopy::Copied;
  }
  // A name is taken by the name the zip would give it, which is also the copy's name here, whatever the
  // case of its letters: print shops unpack the zip where "Regular.ttf" and "regular.TTF" are one file.
  const std::string zipName = zipEntryName(folder_ + fileName);
  std::string name = zipName;
  for (int number = 2; takenNames_.count(nv::asciiLowerCase(name)) != 0; ++number) {
    name = numberedFileName(zipName, number);
  }
  destination = folder_ + name;
  const hdi::core::FileCopy result = hdi::core::copyFile(source, destination);
  if (result == hdi::core::FileCopy::Copied) {
    nameOfSource_[source] = name;
    takenNames_.insert(nv::asciiLowerCase(name));
  }
  return result;
}

}  // namespace tcove
