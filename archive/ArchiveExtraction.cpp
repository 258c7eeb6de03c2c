// The extraction of the record's zip beside the document, the password prompt of the Type-menu
// command, and the deletion of the record.
#include "ArchiveExtraction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "AIUnicodeString.hpp"
#include "ArchiveRecord.h"
#include "Globals.h"
#include "HostSuitePointers.h"
#include "PasswordLimit.h"
#include "Plugin.h"
#include "RecordAccess.h"
#include "ZipEndRecord.h"
#include "hdicore/Alert.h"
#include "hdicore/Illustrator.h"

namespace tcove {

namespace {

const char kNotFoundAlert[] = "A Marrow31c Typecove Archive was not found in this Document.";
const char kWrongPasswordAlert[] = "The password is incorrect.";
const char kNoDataAlert[] = "Typecove was unable to access document dictionary font data.\n\nFonts were not extracted.";
const char kWriteFailedAlert[] =
    "Typecove was unable to write the file to extract the fonts.\n\nFonts were not extracted.";
const char kSavedAlert[] = "Typecove has saved the fonts for this document in the document's folder in a file named: ";
const char kOutputSuffix[] = "_fonts.zip";
const char kDeleteQuestion[] = "Remove all copies of the font files used in this document?";
const char kPromptTitle[] = "Enter a password";
const char kPromptQuestion[] = "Please enter the password";
// A plain create's mode, under the umask.
const mode_t kCreateMode = 0666;
const int kMaxTemporaryNameTries = 100;
// Hidden, and short enough beside any name the output may have.
const char kTemporaryPrefix[] = ".typecove-";

// The extracted zip beside the current document: its full path and its file name.
struct OutputFile {
  std::string path;
  std::string name;
};

OutputFile outputFile() {
  FilePath document;
  FilePath folder;
  gDocumentSuite->GetDocumentFileSpecification(document.get());
  gFilePathSuite->GetParent(document.get(), folder.get());
  ai::UnicodeString name;
  gFilePathSuite->GetFileNameNoExt(document.get(), name.ref());
  name.append(ai::UnicodeString(kOutputSuffix));
  gFilePathSuite->AddComponent(name.ref(), folder.get());
  ai::UnicodeString fullPath;
  gFilePathSuite->GetFullPath(folder.get(), 0, fullPath.ref());
  return OutputFile{fullPath.as_UTF8(), name.as_UTF8()};
}

// Creates a new file in the folder of path under a name no other file has, with the mode a plain
// create gives. Returns its descriptor, or -1.
int createTemporaryBeside(const std::string& path, std::string& temporary) {
  static const char kNameCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<size_t> pick(0, sizeof kNameCharacters - 2);
  for (int attempt = 0; attempt < kMaxTemporaryNameTries; ++attempt) {
    temporary = folder + kTemporaryPrefix;
    for (int i = 0; i < 6; ++i) temporary += kNameCharacters[pick(random)];
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kCreateMode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Writes bytes to a new file beside path and renames it over path once it is whole on disk, so an
// older file stays as it was and nothing partial is left when any step fails.
bool replaceFile(const std::string& path, const std::vector<char>& bytes) {
  std::string temporary;
  const int fd = createTemporaryBeside(path, temporary);
  if (fd < 0) return false;
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = ok && std::fflush(file) == 0 && ::fsync(fd) == 0;
  ok = std::fclose(file) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace

void extractArchive() {
  if (!hostSuitesAvailable()) return;
  RecordLookup record;
  const int32_t count = record.count();
  if (count == 0) {
    hdi::core::alert(kNotFoundAlert);
    return;
  }

  bool required = false;
  if (readBoolean(record.array.get(), kRequirePasswordEntry, required)) gGlobals.requirePassword = required;
  if (gGlobals.requirePassword) {
    std::string stored;
    if (!readText(record.array.get(), kPasswordEntry, stored)) stored.clear();
    // The record keeps a longer password cut to its limit; the same text typed again must match it.
    if (!stored.empty() && stored != passwordForRecord(gGlobals.password)) {
      hdi::core::alert(kWrongPasswordAlert);
      return;
    }
  }

  const OutputFile output = outputFile();
  std::vector<char> zip;
  if (count <= kZipEntry || !readBinary(record.array.get(), kZipEntry, zip) || !hasZipEndRecord(zip)) {
    hdi::core::alert(kNoDataAlert);
    return;
  }
  if (!replaceFile(output.path, zip)) {
    hdi::core::alert(kWriteFailedAlert);
    return;
  }
  hdi::core::alert(kSavedAlert + output.name);
}

void Plugin::onExtractMenu() {
  if (!hostSuitesAvailable() || !documentHasArchive()) return;
  loadArchiveSettings();
  if (!gGlobals.requirePassword) {
    extractArchive();
    return;
  }
  promptLabel.setText(kPromptQuestion);
  promptField.setText(lastPromptPassword);
  passwordPrompt.setTitle(kPromptTitle);
  passwordPrompt.showModal();
  const std::string answer = promptField.text();
  if (answer.empty()) return;
  gGlobals.password = answer;
  lastPromptPassword = answer;
  extractArchive();
}

void Plugin::onPromptCancel() { promptField.setText(""); }

void Plugin::buildPasswordPrompt() {
  if (!passwordPrompt.isEmpty()) return;
  // The default button only dismisses the prompt; its field is read once the prompt has closed.
  const hdi::core::__Callback<Plugin> dismissOnly(this, static_cast<void (Plugin::*)()>(nullptr));
  passwordPrompt = hdi::core::ModalDialog(
      "", hdi::core::Size(300, 50),
      hdi::core::ModalDialog::ButtonOptions(dismissOnly, HDI_CORE_CALLBACK(tcove::Plugin, this, onPromptCancel)));
  promptLabel = hdi::core::Label(hdi::core::Point(20, 10), "", 260);
  passwordPrompt.addWidget(promptLabel);
  promptField = hdi::core::TextField(hdi::core::Point(20, 40), "", 260);
  passwordPrompt.addWidget(promptField);
}

void Plugin::onDeleteArchive() {
  if (!hostSuitesAvailable()) return;
  deleteButton.unfocus();
  if (!gGlobals.freeMode && gUserSuite->YesNoAlert(ai::UnicodeString(kDeleteQuestion).ref(), 1, nullptr)) {
    RecordLookup record;
    if (record.count() > 0) {
      removeAllEntries(record.array.get());
      // The emptied record must reach the file with the next save, as a rewritten one does.
      hdi::core::Illustrator::instance()->currentDocument()->setDocumentFlag(true);
    } else {
      gUserSuite->MessageAlert(ai::UnicodeString(kNotFoundAlert).ref(), 0);
    }
  }
  gGlobals.automaticMode = false;
  updatePanel();
}

}  // namespace tcove
