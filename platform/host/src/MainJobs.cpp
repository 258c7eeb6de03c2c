// `aihost archive`, `aihost extract` and `aihost info`: one document, worked on through the plug-in's
// own panel and menu item as a user would, with the host's transcript showing what the user saw.
#include "aihost/MainJobs.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "WholeFile.h"
#include "aihost/Alerts.h"
#include "aihost/Documents.h"
#include "aihost/Host.h"
#include "aihost/Menus.h"
#include "aihost/Runtime.h"
#include "aihost/ScriptRunner.h"
#include "aihost/Transcript.h"
#include "aihost/Windows.h"

namespace aihost {

namespace {

namespace fs = std::filesystem;

const char kRecordKey[] = "m31c_Typecove";
// Where a complete record holds its zip and the computer that wrote it.
const size_t kZipEntry = 2;
const size_t kComputerEntry = 4;
const char kPanelTitle[] = "Typecove";
const char kPanelMenuItem[] = "Typecove";
const char kUpdateButton[] = "Update font archive";
const char kExtractMenuItem[] = "Extract Typecove Archive...";
const char kPromptTitle[] = "Enter a password";
const char kExtractSuffix[] = "_fonts.zip";

// A step the user could not take; the job stops there.
class JobFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void require(bool done, const std::string& error) {
  if (!done) throw JobFailed(error);
}

// Runs job; a failure is reported on errors and gives the exit status 1.
template <class Job>
int reportingFailures(std::ostream& errors, Job job) {
  try {
    return job();
  } catch (const std::exception& error) {
    errors << "aihost: " << Transcript::oneLine(error.what()) << "\n";
    return 1;
  }
}

void startAndOpen(Host& host, const std::string& path) {
  require(host.loaded(), "no plug-in is loaded (see --plugin)");
  host.start();
  host.documents().openDocument(path);
}

// Chooses a menu item after the menus were brought up to date, as a host does before showing them.
void chooseMenuItem(Host& host, const std::string& text) {
  host.menus().update();
  std::string error;
  require(host.menus().choose(text, error), error);
}

// The current document's record entries, when it holds an array under the key.
std::optional<std::vector<EntryValue>> recordEntries(const Host& host) {
  std::optional<EntryValue> record = host.documents().dictionaryEntry(kRecordKey);
  if (!record || record->type != EntryType::Array) return std::nullopt;
  return std::move(record->array);
}

bool holdsArchive(const std::vector<EntryValue>& entries) {
  return entries.size() > 2 && entries[2].type == EntryType::Binary;
}

// "font list:" and the record's list of fonts, one a line, as the indicator's tooltip shows it.
void printFontList(Host& host, const std::vector<EntryValue>& entries) {
  if (entries.size() < 4 || entries[3].type != EntryType::UnicodeString) return;
  host.transcript().add("font list:");
  const std::string& list = entries[3].bytes;
  for (size_t start = 0;;) {
    const size_t end = list.find('\n', start);
    host.transcript().add("  " + Transcript::oneLine(list.substr(start, end - start)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

// The index ("#N") of the first widget of the dialog that matches; "" when there is none.
template <class Match>
std::string widgetIndex(const WindowView& dialog, Match match) {
  for (size_t i = 0; i < dialog.widgets.size(); ++i) {
    if (match(dialog.widgets[i])) return "#" + std::to_string(i);
  }
  return "";
}

// Answers the password prompt: types password into its field and clicks its default button; with no
// password, clicks its cancel button. asked is set when the prompt was shown; it is shared because the
// action stays queued when no prompt comes.
void queuePromptAnswer(Host& host, const std::string& password, const std::shared_ptr<bool>& asked) {
  host.windows().queueForDialog(kPromptTitle, [&host, password, asked]() {
    *asked = true;
    Windows& windows = host.windows();
    WindowView dialog;
    require(windows.findWindow(kPromptTitle, dialog), "the password prompt went away");
    const std::string field = widgetIndex(dialog, [](const WidgetView& w) { return w.kind == WidgetKind::TextField; });
    const std::string ok = widgetIndex(dialog, [](const WidgetView& w) { return w.dialogButton == "default"; });
    const std::string cancel = widgetIndex(dialog, [](const WidgetView& w) { return w.dialogButton == "cancel"; });
    std::string error;
    if (!password.empty() && !field.empty() && !ok.empty()) {
      const bool answered = windows.pressKey(kPromptTitle, field, Key::SelectAll, error) &&
                            windows.pressKey(kPromptTitle, field, Key::Delete, error) &&
                            windows.type(kPromptTitle, field, password, error) &&
                            windows.click(kPromptTitle, ok, error);
      if (answered) return;
    }
    // Whatever went wrong, the prompt must not stay open.
    if (cancel.empty() || !windows.click(kPromptTitle, cancel, error)) windows.close(kPromptTitle, error);
  });
}

// Why the panel's Update would drop the archive's password, or "" when it would not: the record asks
// for a stored password that the panel's password field does not hold. The panel shows the password only
// of an archive whose computer entry is text naming this computer.
std::string passwordLossReason(const Host& host) {
  const std::optional<std::vector<EntryValue>> entries = recordEntries(host);
  if (!entries || entries->size() < 2) return "";
  const EntryValue& required = (*entries)[0];
  const EntryValue& stored = (*entries)[1];
  if (required.type != EntryType::Boolean || !required.boolean || stored.bytes.empty()) return "";
  WindowView panel;
  if (!host.windows().findWindow(kPanelTitle, panel)) return "";
  for (const WidgetView& widget : panel.widgets) {
    if (widget.kind != WidgetKind::TextField) continue;
    if (!widget.text.empty()) return "";
    const std::string removed = "; rebuilding it here would remove it";
    if (entries->size() < 5 || (*entries)[4].type != EntryType::String)
      return "the archive names no computer that wrote it, so the panel does not show its password" + removed;
    if ((*entries)[4].bytes != host.runtime().machineId())
      return "the archive's password was set on another computer" + removed;
    return "the panel does not show the archive's password" + removed;
  }
  return "";
}

// What the panel's Update left in the record.
enum class Rebuild { Built, NothingToArchive, Failed };

// Tells from the record whether the Update built an archive; zipBefore is the zip entry the record held
// before it. A build that completes appends a zip and a font list behind the settings and then names
// this computer. One that fails leaves no zip, or, when the record held an archive, puts that archive's
// own zip and font list back behind the new settings and names this computer too, which makes a record
// that looks complete: only the zip entry tells, being the very one that stood there before. Its bytes
// would not tell, as a zip built again from the same font files comes out the same.
Rebuild judgeRebuild(const Host& host, const std::shared_ptr<const void>& zipBefore) {
  const std::optional<std::vector<EntryValue>> entries = recordEntries(host);
  const bool complete = entries && holdsArchive(*entries) && entries->size() > kComputerEntry &&
                        (*entries)[kComputerEntry].type == EntryType::String &&
                        (*entries)[kComputerEntry].bytes == host.runtime().machineId();
  if (complete && host.documents().arrayEntryIdentity(kRecordKey, kZipEntry) != zipBefore) return Rebuild::Built;
  // Without text the build has nothing to collect and leaves the settings alone.
  if (host.documents().textFrameCount() == 0 && !(entries && holdsArchive(*entries))) return Rebuild::NothingToArchive;
  return Rebuild::Failed;
}

// A file as it stands, to tell whether it was written since.
struct FileState {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified = {};
  timespec changed = {};

  bool operator==(const FileState& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
  bool operator!=(const FileState& other) const { return !(*this == other); }
};

// The most bytes a file this process writes may hold (ulimit -f); none without a limit.
std::optional<uint64_t> fileSizeLimit() {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return static_cast<uint64_t>(limit.rlim_cur);
}

// The file path names (through links) as it stands; none when there is none.
std::optional<FileState> fileState(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileState{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

}  // namespace

int archiveDocument(Host& host, const std::string& path, std::ostream& errors) {
  return reportingFailures(errors, [&]() {
    startAndOpen(host, path);
    chooseMenuItem(host, kPanelMenuItem);
    std::string error;
    WidgetView update;
    require(host.windows().findWidget(kPanelTitle, kUpdateButton, update, error), error);
    // Extract-only mode rebuilds nothing, whatever the record holds.
    require(update.visible, "the panel is in extract-only mode, which hides \"" + std::string(kUpdateButton) + "\"");
    // Update would store the empty field and so open the archive to anyone, unseen on the command line.
    const std::string loss = passwordLossReason(host);
    require(loss.empty(), loss);
    const std::shared_ptr<const void> zipBefore = host.documents().arrayEntryIdentity(kRecordKey, kZipEntry);
    const size_t alertsBefore = host.alerts().shown().size();
    require(host.windows().click(kPanelTitle, kUpdateButton, error), error);

    switch (judgeRebuild(host, zipBefore)) {
      case Rebuild::Built: break;
      case Rebuild::NothingToArchive:
        host.transcript().add("nothing to archive: the document has no text; it was not saved");
        return 0;
      case Rebuild::Failed: {
        // What the plug-in told the user is why; the file keeps whatever archive it had.
        const std::vector<AlertRecord>& alerts = host.alerts().shown();
        for (size_t i = alertsBefore; i < alerts.size(); ++i) {
          errors << "aihost: " << Transcript::oneLine(alerts[i].text) << "\n";
        }
        errors << "aihost: the font archive was not rebuilt; the document was not saved\n";
        return 1;
      }
    }
    host.documents().saveDocument();
    // With automatic archiving on the save rebuilt the archive once more: the file must hold one that
    // this job built, not the one it began with.
    if (judgeRebuild(host, zipBefore) != Rebuild::Built) {
      errors << "aihost: the automatic rebuild at the save left no archive of this computer in the file\n";
      return 1;
    }
    printFontList(host, *recordEntries(host));
    return 0;
  });
}

int extractDocument(Host& host, const std::string& path, const std::string& password, std::ostream& errors) {
  return reportingFailures(errors, [&]() {
    startAndOpen(host, path);
    const fs::path document = host.documents().currentPath();
    const std::string output = (document.parent_path() / (document.stem().string() + kExtractSuffix)).string();
    const std::optional<FileState> before = fileState(output);

    host.menus().update();
    MenuItemView item;
    require(!host.menus().findItem(kExtractMenuItem, item) || item.enabled,
            "the document holds no font archive (\"" + std::string(kExtractMenuItem) + "\" is disabled)");
    // The record's zip as it stands; a zip's worth of copying would cost the extraction a good part of its time.
    const std::shared_ptr<const std::string> zip = host.documents().arrayBinaryEntry(kRecordKey, kZipEntry);

    const auto asked = std::make_shared<bool>(false);
    queuePromptAnswer(host, password, asked);
    chooseMenuItem(host, kExtractMenuItem);

    // Written, and written whole: the file beside the document changed and now holds the record's zip.
    const std::optional<FileState> after = fileState(output);
    if (!zip || !after || after == before || !fileHoldsExactly(output, *zip)) {
      if (*asked && password.empty()) errors << "aihost: the archive asks for a password: give it with --password\n";
      // The plug-in's write failed as this one would: the alert does not say why.
      const std::optional<uint64_t> limit = fileSizeLimit();
      if (zip && limit && zip->size() > *limit) {
        errors << "aihost: " << Transcript::oneLine(output) << ": cannot be written" << becauseOf(EFBIG)
               << " (the zip holds " << zip->size() << " bytes; this process may write files of at most " << *limit
               << " bytes)\n";
      }
      errors << "aihost: no file was written\n";
      return 1;
    }
    host.transcript().add("file written: " + Transcript::oneLine(output));
    return 0;
  });
}

int describeDocument(Host& host, const std::string& path, std::ostream& errors) {
  return reportingFailures(errors, [&]() {
    host.documents().openDocument(path);
    ScriptRunner(host).runLine("record");
    return 0;
  });
}

}  // namespace aihost
