#include "aihost/AppPreferences.h"

#include <unistd.h>

#include <filesystem>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "AIPreference.h"
#include "SuiteCall.h"
#include "aihost/Host.h"
#include "aihost/SuiteRegistry.h"
#include "aihost/Transcript.h"
#include "fileio/RegularFile.h"
#include "fileio/SafeWrite.h"

namespace aihost {

namespace {

AIErr getIntegerPreference(const char* prefix, const char* suffix, int32_t* value) {
  return onHost(kAIPreferenceSuite, [&](Host& host) -> AIErr {
    if (!suffix || !value) return kSPBadParameterError;
    return host.appPreferences().get(prefix ? prefix : "", suffix, *value) ? kSPNoError : kAINotFoundError;
  });
}

AIErr putIntegerPreference(const char* prefix, const char* suffix, int32_t value) {
  return onHost(kAIPreferenceSuite, [&](Host& host) -> AIErr {
    if (!suffix) return kSPBadParameterError;
    host.appPreferences().put(prefix ? prefix : "", suffix, value);
    return kSPNoError;
  });
}

const AIPreferenceSuite kPreferenceSuite = {&getIntegerPreference, &putIntegerPreference};

// The whole file; false when there is none or it is no regular file (a FIFO is never waited on).
bool readText(const std::string& path, std::string& text) {
  struct stat info;
  const int fd = fileio::openRegularFile(path, info);
  if (fd < 0) return false;
  text.resize(static_cast<size_t>(info.st_size));
  const bool read = fileio::readAll(fd, &text[0], text.size());
  ::close(fd);
  return read;
}

}  // namespace

AppPreferences::AppPreferences(Host& host) : host_(host) {}

void AppPreferences::installSuites() {
  host_.suites().add(kAIPreferenceSuite, kAIPreferenceSuiteVersion, &kPreferenceSuite);
}

std::string AppPreferences::filePath() const { return host_.dataFolder() + "/aihost/app-preferences.json"; }

// The file holds { "prefix": { "suffix": integer, ... }, ... }.
void AppPreferences::load() {
  values_.clear();
  std::string text;
  if (!readText(filePath(), text)) {
    struct stat info;
    if (::lstat(filePath().c_str(), &info) == 0) host_.recordProblem("application preferences " + filePath() + " unreadable");
    return;
  }
  try {
    const nlohmann::json file = nlohmann::json::parse(text);
    for (const auto& prefix : file.items()) {
      for (const auto& suffix : prefix.value().items()) {
        const auto& value = suffix.value();
        if (!value.is_number_integer() || value.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
            value.get<int64_t>() > std::numeric_limits<int32_t>::max())
          throw std::runtime_error(prefix.key() + " " + suffix.key() + " is not a 32-bit integer");
        values_[{prefix.key(), suffix.key()}] = value.get<int32_t>();
      }
    }
  } catch (const std::exception& error) {
    values_.clear();
    host_.recordProblem("application preferences " + filePath() + " unreadable: " + error.what());
  }
}

bool AppPreferences::get(const std::string& prefix, const std::string& suffix, int32_t& value) const {
  auto found = values_.find({prefix, suffix});
  if (found == values_.end()) return false;
  value = found->second;
  return true;
}

void AppPreferences::put(const std::string& prefix, const std::string& suffix, int32_t value) {
  values_[{prefix, suffix}] = value;
  save();
}

std::vector<std::string> AppPreferences::describe() const {
  std::vector<std::string> lines;
  for (const auto& entry : values_)
    lines.push_back(Transcript::oneLine(entry.first.first) + " " + Transcript::oneLine(entry.first.second) + " = " +
                    std::to_string(entry.second));
  return lines;
}

// Replaced whole or not at all: a failed write never leaves half a file, a killed one nothing beside it.
void AppPreferences::save() {
  nlohmann::json file = nlohmann::json::object();
  for (const auto& entry : values_) file[entry.first.first][entry.first.second] = entry.second;
  const std::string path = filePath();
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  const std::string text = file.dump(2) + "\n";
  if (!fileio::replaceFile(path, fileio::ReplaceOptions(), text.data(), text.size())) {
    host_.recordProblem("application preferences " + path + " cannot be written");
  }
}

}  // namespace aihost
