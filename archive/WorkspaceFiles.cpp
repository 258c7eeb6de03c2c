#include "WorkspaceFiles.h"

namespace tcove {

std::string numberedFileName(const std::string& fileName, int number) {
  const size_t dot = fileName.rfind('.');
  const size_t end = dot == std::string::npos || dot == 0 ? fileName.size() : dot;
  return fileName.substr(0, end) + " " + std::to_string(number) + fileName.substr(end);
}

hdi::core::FileCopy WorkspaceFiles::copy(const std::string& source, const std::string& fileName,
                                         std::string& destination) {
  const auto copied = nameOfSource_.find(source);
  if (copied != nameOfSource_.end()) {
    destination = folder_ + copied->second;
    return hdi::core::FileCopy::Copied;
  }
  std::string name = fileName;
  for (int number = 2; sourceOfName_.count(name) != 0; ++number) name = numberedFileName(fileName, number);
  destination = folder_ + name;
  const hdi::core::FileCopy result = hdi::core::copyFile(source, destination);
  if (result == hdi::core::FileCopy::Copied) {
    nameOfSource_[source] = name;
    sourceOfName_[name] = source;
  }
  return result;
}

}  // namespace tcove
