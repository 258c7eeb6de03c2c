// The host's application preferences: integers under a prefix and a suffix, kept in a JSON file of
// the data folder so that they survive a restart of the host.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace aihost {

class Host;

class AppPreferences {
 public:
  explicit AppPreferences(Host& host);
  void installSuites();

  // Reads the file. Nothing there (no file, or a link to none) is an empty store; a file that cannot be
  // read (the system's reason, no regular file, too large) or parsed is an empty store and a recorded
  // problem saying why.
  void load();
  bool get(const std::string& prefix, const std::string& suffix, int32_t& value) const;
  // Stores and writes the file at once; a failed write is a recorded problem with the system's reason.
  void put(const std::string& prefix, const std::string& suffix, int32_t value);
  // "prefix suffix = value" for every stored preference.
  std::vector<std::string> describe() const;
  std::string filePath() const;

 private:
  void save();

  Host& host_;
  std::map<std::pair<std::string, std::string>, int32_t> values_;
};

}  // namespace aihost
