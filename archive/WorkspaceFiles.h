// The font files copied into the build's workspace: each source copied once, under its own file name
// or, when another source already holds that name, under a free one.
#pragma once

#include <map>
#include <string>

#include "hdicore/FileServices.h"

namespace tcove {

// fileName with " " and number before its extension: "Regular.ttf" and 2 give "Regular 2.ttf". A name
// without an extension ("Regular", ".hidden") takes the number at its end.
std::string numberedFileName(const std::string& fileName, int number);

class WorkspaceFiles {
 public:
  // folder ends in a separator.
  explicit WorkspaceFiles(std::string folder) : folder_(std::move(folder)) {}

  // Copies source, whose file name is fileName, into the workspace unless it is there already, and
  // gives its path there in destination. A name another source holds gives the first free of
  // fileName numbered 2, 3, ... A copy that fails takes no name.
  hdi::core::FileCopy copy(const std::string& source, const std::string& fileName, std::string& destination);

 private:
  std::string folder_;
  std::map<std::string, std::string> nameOfSource_;
  std::map<std::string, std::string> sourceOfName_;
};

}  // namespace tcove
