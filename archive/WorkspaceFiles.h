// The font files copied into the build's workspace: each source copied once, under a name of its own in
// the zip or, when another source already holds that name, under a free one.
#pragma once

#include <map>
#include <set>
#include <string>

#include "hdicore/FileServices.h"

namespace tcove {

// The longest file name, in bytes, that the file systems of a workspace take.
constexpr size_t kMaxFileNameBytes = 255;

// fileName with " " and number before its extension: "Regular.ttf" and 2 give "Regular 2.ttf". A name
// without an extension ("Regular", ".hidden") takes the number at its end. Where the numbered name would
// be longer than kMaxFileNameBytes, the part before the extension gives way, cut on a character
// boundary.
std::string numberedFileName(const std::string& fileName, int number);

class WorkspaceFiles {
 public:
  // folder ends in a separator.
  explicit WorkspaceFiles(std::string folder) : folder_(std::move(folder)) {}

  // Copies source, whose file name is fileName, into the workspace unless it is there already, and
  // gives its path there in destination. The copy is named as the zip will name it (zipEntryName); a
  // name another source holds, also one that differs from it only in the case of ASCII letters, gives
  // the first free of that name numbered 2, 3, ... A copy that fails takes no name.
  hdi::core::FileCopy copy(const std::string& source, const std::string& fileName, std::string& destination);

 private:
  std::string folder_;
  std::map<std::string, std::string> nameOfSource_;
  // The names taken, ASCII letters in lower case.
  std::set<std::string> takenNames_;
};

}  // namespace tcove
