// The extraction of the record's zip beside the document, the password prompt of the Type-menu
// command, and the deletion of the record.
#include "ArchiveExtraction.h"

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
#include "hdicore/FileServices.h"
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

// The extracted zip beside the current document: its full path and its file name. A document that was
// never saved has no folder: its path is its name alone, and path is then empty.
struct OutputFile {
  std::string path;
  std::string name;
};

OutputFile outputFile() {
  FilePath document;
  FilePath folder;
  gDocumentSuite->GetDocumentFileSpecification(document.get());
  gFilePathSuite->GetParent(document.get(), folder.get());
  ai::UnicodeString folderPath;
  gFilePathSuite->GetFullPath(folder.get(), 0, folderPath.ref());
  ai::UnicodeString name;
  gFilePathSuite->GetFileNameNoExt(document.get(), name.ref());
  name.append(ai::UnicodeString(kOutputSuffix));
  if (folderPath.as_UTF8().empty()) return OutputFile{std::string(), name.as_UTF8()};
  gFilePathSuite->AddComponent(name.ref(), folder.get());
  ai::UnicodeString fullPath;
  gFilePathSuite->GetFullPath(folder.get(), 0, fullPath.ref());
  return OutputFile{fullPath.as_UTF8(), name.as_UTF8()};
}

// Whether extracting the record takes a password: its flag, or the panel's setting where that does not read.
// In extract-only mode the disabled check box shows it. In normal mode the box holds the user's setting,
// which the record has already or the next rebuild stores.
bool passwordRequired(AIArrayRef record) {
  bool required = gGlobals.requirePassword;
  readBoolean(record, kRequirePasswordEntry, required);
  if (gGlobals.freeMode) gGlobals.requirePassword = required;
  return required;
}

}  // namespace

void extractArchive(const std::string& entered) {
  if (!hostSuitesAvailable()) return;
  RecordLookup record;
  const int32_t count = record.count();
  if (count == 0) {
    hdi::core::alert(kNotFoundAlert);
    return;
  }

  if (passwordRequired(record.array.get())) {
    std::string stored;
    if (!readText(record.array.get(), kPasswordEntry, stored)) stored.clear();
    // The record keeps a longer password cut to its limit; the same text typed again must match it.
    if (!stored.empty() && stored != passwordForRecord(entered)) {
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
  // Without a folder the file would land wherever the host happens to run.
  if (output.path.empty() || !hdi::core::replaceFile(output.path, zip.data(), zip.size())) {
    hdi::core::alert(kWriteFailedAlert);
    return;
  }
  hdi::core::alert(kSavedAlert + output.name);
}

void Plugin::onExtractMenu() {
  if (!hostSuitesAvailable() || !documentHasArchive()) return;
  // The record says whether to ask; the answer serves this extraction alone. In normal mode the settings
  // stay as the panel holds them, which may differ from another computer's record until it is rebuilt
  // here; extract-only mode rebuilds nothing, and there they are the record's again.
  if (gGlobals.freeMode) loadArchiveSettings();
  bool required = false;
  {
    RecordLookup record;
    required = passwordRequired(record.array.get());
  }
  if (!required) {
    extractArchive(std::string());
    return;
  }
  promptLabel.setText(kPromptQuestion);
  promptField.setText(lastPromptPassword);
  passwordPrompt.setTitle(kPromptTitle);
  passwordPrompt.showModal();
  const std::string answer = promptField.text();
  if (answer.empty()) return;
  lastPromptPassword = answer;
  extractArchive(answer);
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
  // Answering no changes nothing, automatic archiving included.
  if (gGlobals.freeMode) {
    gGlobals.automaticMode = false;
  } else if (gUserSuite->YesNoAlert(ai::UnicodeString(kDeleteQuestion).ref(), 1, nullptr)) {
    RecordLookup record;
    if (record.count() > 0) {
      removeAllEntries(record.array.get());
      // The emptied record must reach the file with the next save, as a rewritten one does.
      hdi::core::Illustrator::instance()->currentDocument()->setDocumentFlag(true);
    } else {
      gUserSuite->MessageAlert(ai::UnicodeString(kNotFoundAlert).ref(), 0);
    }
    gGlobals.automaticMode = false;
  }
  updatePanel();
}

}  // namespace tcove
