#include "hdicore/Preferences.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <new>
#include <utility>

#include "fileio/SafeWrite.h"
#include "hdicore/FileServices.h"
#include "hdicore/JsonDialect.h"

namespace hdi {
namespace core {

namespace {

const char kPrefsKey[] = "Prefs";

// The file holds the archive password in clear, so only its owner may read it.
const mode_t kFileMode = 0600;
const char kUnreadableSuffix[] = ".unreadable";
const int kMaxSetAsideNames = 10000;

// Something that may hold settings stands at path, through its links, although it could not be
// read: not merely missing, nor an empty file.
bool unreadableFileAt(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return errno != ENOENT && errno != ENOTDIR;
  return !S_ISREG(info.st_mode) || info.st_size > 0;
}

// Renames the file that path's links finally name to the first free one of "<its name>.unreadable",
// "<its name>.unreadable-2", "-3", ... beside it, out of the save's way: a copy kept by an earlier
// start is never replaced, and whatever stands at a name is passed over. True too when the file is
// gone already. A folder or device is never moved.
bool setAside(const std::string& path) {
  std::string file;
  if (!fileio::resolveLinkChain(path, file)) return false;
  struct stat info;
  if (::lstat(file.c_str(), &info) != 0) return errno == ENOENT;
  if (S_ISDIR(info.st_mode) || S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return false;
  const std::string kept = file + kUnreadableSuffix;
  for (int number = 1; number <= kMaxSetAsideNames; ++number) {
    if (fileio::renameWithoutReplacing(file, number == 1 ? kept : kept + "-" + std::to_string(number))) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

const uint64_t Preferences::kMaxFileBytes = uint64_t(1) << 20;
const char* const Preferences::kSaveCountKey = "SaveCount";
const char* const Preferences::kVersionNumberKey = "__vn";
const char* const Preferences::kVersionStringKey = "__vs";

// Entries hold the root alive through aliasing pointers, so a load swaps the root and leaves them
// on the old tree.
struct Preferences::Document {
  std::shared_ptr<json::Node> root;
  // The last load found a file it could not read or parse; it has not been set aside yet.
  bool unreadableFile = false;
};

Preferences::Preferences() : document_(std::make_shared<Document>()) {}

bool Preferences::isEmpty() const { return !document_->root; }

bool Preferences::load(const std::string& path) {
  try {
    std::string text;
    const bool read = readFile(path, text, kMaxFileBytes) == FileRead::Read;
    auto root = std::make_shared<json::Node>();
    const bool parsed = !text.empty() && json::readText(text, *root);
    if (!parsed) *root = json::Node::object();
    json::Node* prefs = root->find(kPrefsKey);
    if (!prefs || !prefs->isObject()) prefs = root->assign(kPrefsKey, json::Node::object());
    prefs->insert(kVersionNumberKey, json::Node::integer(0));
    prefs->insert(kVersionStringKey, json::Node::string(std::string()));
    prefs->insert(kSaveCountKey, json::Node::integer(0));
    document_->root = std::move(root);
    // An empty file holds nothing to keep.
    document_->unreadableFile = read ? !text.empty() && !parsed : unreadableFileAt(path);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool Preferences::reload(const std::string& path) { return load(path); }

bool Preferences::save(const std::string& path) {
  const auto& root = document_->root;
  if (!root) return false;
  // The user's settings may still be in there: they are kept, never written over.
  if (document_->unreadableFile) {
    if (!setAside(path)) return false;
    document_->unreadableFile = false;
  }
  json::Node* prefs = root->find(kPrefsKey);
  json::Node* saveCount = prefs ? prefs->find(kSaveCountKey) : nullptr;
  if (saveCount && saveCount->isNumber()) {
    const int64_t count = saveCount->integerValue();
    saveCount->setInteger(count < std::numeric_limits<int64_t>::max() ? count + 1 : count);
  }
  const std::string text = json::writeText(*root);
  fileio::ReplaceOptions options;
  options.mode = kFileMode;
  options.exactMode = true;
  options.followLinks = true;
  options.inPlaceFallback = true;
  return fileio::replaceFile(path, options, text.data(), text.size());
}

bool Preferences::persistentBool(const std::string& key, bool defaultValue, BoolPref& entry) {
  return bindEntry(key, json::Node::boolean(defaultValue), &json::Node::isBool, entry);
}

bool Preferences::persistentNumber(const std::string& key, int64_t defaultValue, NumberPref& entry) {
  return bindEntry(key, json::Node::integer(defaultValue), &json::Node::isNumber, entry);
}

bool Preferences::persistentString(const std::string& key, const std::string& defaultValue, StringPref& entry) {
  return bindEntry(key, json::Node::string(defaultValue), &json::Node::isString, entry);
}

bool Preferences::bindEntry(const std::string& key, json::Node defaultValue, bool (json::Node::*isKind)() const,
                            PrefEntry& entry) {
  const auto& root = document_->root;
  json::Node* prefs = root ? root->find(kPrefsKey) : nullptr;
  if (!prefs) {
    entry.bind(nullptr, json::Node());
    return false;
  }
  json::Node* member = prefs->find(key);
  // A member of another kind stays as stored until the entry is written; till then it reads the default.
  const bool ownKind = !member || (member->*isKind)();
  if (!member) member = prefs->insert(key, defaultValue);
  entry.bind(std::shared_ptr<json::Node>(root, member), std::move(defaultValue));
  return ownKind;
}

}  // namespace core
}  // namespace hdi
