/*
 * Keeps integer preferences keyed by a prefix and a suffix, both in memory and in a JSON file
 * under the data folder, and offers them to the plug-in through the preference suite. load
 * replaces the whole store with what the file holds. Each put updates the store and then rewrites
 * the whole file. Read and write failures never stop the host: they leave an empty store or a
 * stale file, and the host records them as problems.
 */
#include "aihost/AppPreferences.h"

#include <cerrno>
#include <filesystem>
#include <limits>
#include <new>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "AIPreference.h"
#include "JsonText.h"
#include "SuiteCall.h"
#include "WholeFile.h"
#include "aihost/Host.h"
#include "aihost/SuiteRegistry.h"
#include "aihost/Transcript.h"
#include "fileio/SafeWrite.h"

namespace aihost {

namespace {

AIErr getIntegerPreference(const char* prefix, const char* suffix, int32_t* value) {
  return onHost(kAIPreferenceSuite, [&](Host& host) -> AIErr {
    // A null suffix or out-pointer is refused. A null prefix counts as the empty prefix, so null
    // and "" name the same entry.
    if (!suffix || !value) return kSPBadParameterError;
    // A missing pair returns kAINotFoundError and leaves *value as the caller set it.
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

// The file holds no more than a prefix's object inside the file's; far deeper text is refused as it is read.
const size_t kMaxLevels = 100;

}  // namespace

AppPreferences::AppPreferences(Host& host) : host_(host) {}

void AppPreferences::installSuites() {
  host_.suites().add(kAIPreferenceSuite, kAIPreferenceSuiteVersion, &kPreferenceSuite);
}

std::string AppPreferences::filePath() const { return host_.dataFolder() + "/aihost/app-preferences.json"; }

// The file holds { "prefix": { "suffix": integer, ... }, ... }. No file there, or a link to none, is a
// first start: an empty store, nothing to report.
void AppPreferences::load() {
  values_.clear();
  const std::string path = filePath();
  std::string text;
  const FileRead read = readWholeFile(path, text);
  if (!read.read) {
    // ENOENT and ENOTDIR mean there is no file yet. Any other failure, such as a permission error,
    // is reported, and the store stays empty.
    if (read.error != ENOENT && read.error != ENOTDIR) {
      host_.recordProblem("application preferences " + path + " cannot be read: " + read.why);
    }
    return;
  }
  try {
    bool cut = false;
    const nlohmann::ordered_json file = parseJson(text, kMaxLevels, &cut);
    // parseJson only flags text deeper than the limit; throwing here sends it to the same
    // "unreadable" path as malformed JSON.
    if (cut) throw std::runtime_error("nested deeper than " + std::to_string(kMaxLevels) + " levels");
    for (const auto& prefix : file.items()) {
      for (const auto& suffix : prefix.value().items()) {
        const auto& value = suffix.value();
        // The range check runs on the 64-bit value before narrowing, so 3000000000 is refused
        // instead of wrapping to a negative int32.
        if (!value.is_number_integer() || value.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
            value.get<int64_t>() > std::numeric_limits<int32_t>::max())
          throw std::runtime_error(prefix.key() + " " + suffix.key() + " is not a 32-bit integer");
        // Entries already stored stay only if the rest of the file parses; any later bad value
        // throws, and the catch empties the store.
        values_[{prefix.key(), suffix.key()}] = value.get<int32_t>();
      }
    }
  } catch (const std::bad_alloc&) {
    // bad_alloc is caught ahead of std::exception, its base class, so running out of memory gets
    // its own message.
    values_.clear();
    host_.recordProblem("application preferences " + path + " cannot be read: " + kTooLargeForMemory);
  } catch (const std::exception& error) {
    values_.clear();
    host_.recordProblem("application preferences " + path + " unreadable: " + error.what());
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
  // The write comes straight after the change; if it fails, the new value still holds in memory
  // for this run and a problem is recorded.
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
  // nlohmann::json objects keep their keys sorted, so the file is laid out in key order whatever
  // order the values were put in.
  for (const auto& entry : values_) file[entry.first.first][entry.first.second] = entry.second;
  const std::string path = filePath();
  std::error_code error;
  // A failure here is ignored on purpose, because the replaceFile below then fails and reports the
  // error.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  const std::string text = file.dump(2) + "\n";
  // errno is cleared first so that becauseOf reports what replaceFile set, not a value left over
  // from earlier.
  errno = 0;
  if (!fileio::replaceFile(path, fileio::ReplaceOptions(), text.data(), text.size())) {
    host_.recordProblem("application preferences " + path + " cannot be written" + becauseOf(errno));
  }
}

}  // namespace aihost
