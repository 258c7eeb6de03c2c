// A started host with the plug-in linked in, documents made through the host's documents API, and
// readers for what the archive code leaves behind: the record, the zip inside it, files and alerts.
#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Globals.h"
#include "Plugin.h"
#include "TempFolder.h"
#include "TypecoveResources.h"
#include "aihost/Alerts.h"
#include "aihost/Documents.h"
#include "aihost/Host.h"
#include "aihost/Menus.h"
#include "aihost/Runtime.h"
#include "aihost/SuiteRegistry.h"
#include "aihost/Windows.h"
#include "hdicore/PluginMain.h"

namespace typecove_test {

constexpr char kRecordKey[] = "m31c_Typecove";
constexpr char kMachineId[] = "5d1c07a4-3e2b-4c51-9a7e-0b6f2d8c1e34";
constexpr char kExtractItem[] = "Extract Typecove Archive...";
constexpr char kPromptTitle[] = "Enter a password";
constexpr char kNoFontsTooltip[] = "No fonts were added to the archive";
constexpr char kNotFoundAlert[] = "A Marrow31c Typecove Archive was not found in this Document.";
constexpr char kNoDataAlert[] =
    "Typecove was unable to access document dictionary font data.\n\nFonts were not extracted.";
constexpr char kSavedAlertHead[] =
    "Typecove has saved the fonts for this document in the document's folder in a file named: ";
constexpr char kNotActivatedHead[] = "These Fonts are not Activated and Could Not Be Copied by Typecove:\n\n";
constexpr char kDejaVuFolder[] = "/usr/share/fonts/truetype/dejavu/";

// One entry of a zip as a reader sees it.
struct ZipEntry {
  std::string name;
  int32_t method = 0;
  std::string contents;
};

// Every entry of the zip held in bytes, in the zip's order; false when libzip cannot read it.
inline bool readZip(const std::string& bytes, std::vector<ZipEntry>& entries) {
  entries.clear();
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
  zip_error_fini(&error);
  if (!archive) {
    if (source) zip_source_free(source);
    return false;
  }
  bool ok = true;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; ok && i < count; ++i) {
    zip_stat_t stat;
    zip_file_t* file = zip_stat_index(archive, i, 0, &stat) == 0 ? zip_fopen_index(archive, i, 0) : nullptr;
    if (!file) {
      ok = false;
      break;
    }
    ZipEntry entry{stat.name, stat.comp_method, std::string(stat.size, '\0')};
    ok = zip_fread(file, entry.contents.data(), stat.size) == static_cast<zip_int64_t>(stat.size);
    zip_fclose(file);
    entries.push_back(entry);
  }
  zip_discard(archive);
  return ok;
}

// A zip with no entries: its end record alone, as the build embeds when no file was copied.
const std::string kEmptyZip = std::string("PK\x05\x06", 4) + std::string(18, '\0');

// The bytes of a zip holding each (name, contents) as a stored entry, made in memory.
inline std::string zipOf(const std::vector<std::pair<std::string, std::string>>& files) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  zip_error_fini(&error);
  for (const auto& file : files) {
    zip_source_t* source = zip_source_buffer(archive, file.second.data(), file.second.size(), 0);
    const zip_int64_t index = zip_file_add(archive, file.first.c_str(), source, 0);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  zip_close(archive);
  std::string bytes;
  if (zip_source_open(buffer) == 0) {
    zip_source_seek(buffer, 0, SEEK_END);
    bytes.resize(static_cast<size_t>(zip_source_tell(buffer)));
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, bytes.data(), bytes.size());
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  return bytes;
}

inline std::vector<std::string> namesOf(const std::vector<ZipEntry>& entries) {
  std::vector<std::string> names;
  for (const ZipEntry& entry : entries) names.push_back(entry.name);
  return names;
}

// What a shell command printed, and whether it exited 0.
inline bool runCommand(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return false;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  return ::pclose(pipe) == 0;
}

inline std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline aihost::EntryValue recordOf(const std::vector<aihost::EntryValue>& entries) {
  return aihost::EntryValue::makeArray(entries);
}

class ArchiveTest : public ::testing::Test {
 protected:
  void TearDown() override { closeHost(); }

  // A host over a fresh home, the plug-in started, its password prompt built and the two panel widgets
  // that the archive code reads or writes present. prepare runs on the host before the plug-in starts.
  aihost::Host& startHost(const std::function<void(aihost::Host&)>& prepare = {}, const std::string& home = "") {
    loadHost(home);
    if (prepare) prepare(*host_);
    host_->start();
    if (!gPlugin) return *host_;
    gPlugin->buildPasswordPrompt();
    if (gPlugin->passwordField.isEmpty()) {
      gPlugin->passwordField = hdi::core::TextField(hdi::core::Point(64, 84), "", 170);
    }
    if (gPlugin->archivedIndicator.isEmpty()) {
      gPlugin->archivedIndicator = hdi::core::Label(hdi::core::Point(94, 6), "", 23);
    }
    return *host_;
  }

  // A host on this test's computer over a fresh home (or home), the plug-in linked in but not started.
  aihost::Host& loadHost(const std::string& home = "") {
    closeHost();
    aihost::HostOptions options;
    options.home = home.empty() ? home_.path() : home;
    options.machineId = kMachineId;
    host_ = std::make_unique<aihost::Host>(options);
    host_->loadEntry(&PluginMain, tcove::resources::typecoveResourceBlob(),
                     tcove::resources::typecoveResourceBlobSize());
    return *host_;
  }

  // Quits the plug-in; the host must have seen no misuse (leaked references, unanswered questions...)
  // and told nothing but what the test expects (a font file passed over).
  void closeHost() {
    if (!host_) return;
    host_->documents().checkHeldReferences();
    if (host_->started()) host_->quit();
    EXPECT_EQ(host_->problems(), std::vector<std::string>());
    EXPECT_EQ(host_->notes(), expectedNotes_);
    expectedNotes_.clear();
    host_.reset();
  }

  aihost::Host& host() { return *host_; }
  aihost::Documents& documents() { return host_->documents(); }
  std::string userFolder() { return host_->runtime().userFolder(); }
  std::string trashFolder() { return host_->dataFolder() + "/Trash/files/"; }

  // A new document holding one text frame per entry of frames, each frame a list of (font, text) runs.
  void newDocument(const std::vector<std::vector<aihost::TextRunSpec>>& frames) {
    documents().newDocument();
    for (const auto& runs : frames) documents().addTextFrame(runs);
  }

  // The same, saved as name in the documents folder.
  std::string savedDocument(const std::string& name, const std::vector<std::vector<aihost::TextRunSpec>>& frames) {
    newDocument(frames);
    const std::string path = docs_.file(name);
    documents().saveDocumentAs(path);
    return path;
  }

  // Rewrites the current document's record as the plug-in's Update would, outside any host message.
  void updateArchive() {
    gPlugin->updateArchive();
    documents().checkHeldReferences();
  }

  // The record's entries; a failure when the key is missing or holds no array.
  std::vector<aihost::EntryValue> recordEntries() {
    const std::optional<aihost::EntryValue> value = documents().dictionaryEntry(kRecordKey);
    if (!value) {
      ADD_FAILURE() << "no record";
      return {};
    }
    EXPECT_EQ(value->type, aihost::EntryType::Array);
    return value->array;
  }

  std::vector<ZipEntry> embeddedZip() {
    const auto entries = recordEntries();
    std::vector<ZipEntry> zip;
    if (entries.size() < 3 || entries[2].type != aihost::EntryType::Binary) {
      ADD_FAILURE() << "no zip in the record";
      return zip;
    }
    EXPECT_TRUE(readZip(entries[2].bytes, zip));
    return zip;
  }

  std::vector<std::string> alertTexts() { return host_->alerts().texts(); }

  // The current document's archive settings as loading them leaves them.
  struct Settings {
    bool requirePassword;
    std::string password;
    bool fromThisComputer;
  };
  Settings loadedSettings() {
    gPlugin->loadArchiveSettings();
    documents().checkHeldReferences();
    return Settings{gGlobals.requirePassword, gGlobals.password, gPlugin->archiveFromThisComputer};
  }

  // Chooses the Extract menu item as a user does; false when it is disabled.
  bool chooseExtract() {
    host_->menus().update();
    std::string error;
    return host_->menus().choose(kExtractItem, error);
  }

  // Types answer into the next password prompt and clicks the given button; the text the field held
  // when the prompt opened goes to preset.
  void answerPrompt(const std::string& answer, const std::string& button = "OK", std::string* preset = nullptr) {
    host_->windows().queueForDialog(kPromptTitle, [this, answer, button, preset]() {
      std::string error;
      aihost::WidgetView field;
      ASSERT_TRUE(host_->windows().findWidget(kPromptTitle, "#1", field, error)) << error;
      if (preset) *preset = field.text;
      ASSERT_TRUE(host_->windows().pressKey(kPromptTitle, "#1", aihost::Key::SelectAll, error)) << error;
      ASSERT_TRUE(host_->windows().pressKey(kPromptTitle, "#1", aihost::Key::Delete, error)) << error;
      if (!answer.empty()) {
        ASSERT_TRUE(host_->windows().type(kPromptTitle, "#1", answer, error)) << error;
      }
      ASSERT_TRUE(host_->windows().click(kPromptTitle, button, error)) << error;
    });
  }

  static std::string dejaVu(const std::string& file) { return std::string(kDejaVuFolder) + file; }

  TempFolder home_;
  TempFolder docs_;
  std::unique_ptr<aihost::Host> host_;
  // What the current host is to have told by the time it goes.
  std::vector<std::string> expectedNotes_;
};

}  // namespace typecove_test
