// `aihost archive`, `aihost extract` and `aihost info`: one document, worked on through the plug-in's
// own panel and menu item as a user would, with the host's transcript showing what the user saw.
#include "aihost/MainJobs.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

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
const char kPanelTitle[] = "Typecove";
const char kPanelMenuItem[] = "Typecove";
const char kUpdateButton[] = "Update font archive";
const char kExtractMenuItem[] = "Extract Typecove Archive...";
const char kPromptTitle[] = "Enter a password";
const char kExtractSuffix[] = "_fonts.zip";
const char kSavedAlert[] = "Typecove has saved the fonts for this document";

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

// When the file at path was last written; none when there is no file.
std::optional<fs::file_time_type> lastWritten(const fs::path& path) {
  std::error_code error;
  const fs::file_time_type time = fs::last_write_time(path, error);
  if (error) return std::nullopt;
  return time;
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
    require(host.windows().click(kPanelTitle, kUpdateButton, error), error);

    const std::optional<std::vector<EntryValue>> entries = recordEntries(host);
    // The update always leaves the document modified; an unchanged one was not rewritten at all.
    if (!host.documents().modified() || !entries || !holdsArchive(*entries)) {
      errors << "aihost: no archive was written; the document was not saved\n";
      return 1;
    }
    host.documents().saveDocument();
    // With automatic archiving on the save rebuilt the archive once more: report what the file holds.
    const std::optional<std::vector<EntryValue>> saved = recordEntries(host);
    if (!saved || !holdsArchive(*saved)) {
      errors << "aihost: no archive was written: the automatic rebuild at the save failed\n";
      return 1;
    }
    printFontList(host, *saved);
    return 0;
  });
}

int extractDocument(Host& host, const std::string& path, const std::string& password, std::ostream& errors) {
  return reportingFailures(errors, [&]() {
    startAndOpen(host, path);
    const fs::path document = host.documents().currentPath();
    const fs::path output = document.parent_path() / (document.stem().string() + kExtractSuffix);
    const std::optional<fs::file_time_type> before = lastWritten(output);

    host.menus().update();
    MenuItemView item;
    require(!host.menus().findItem(kExtractMenuItem, item) || item.enabled,
            "the document holds no font archive (\"" + std::string(kExtractMenuItem) + "\" is disabled)");

    const auto asked = std::make_shared<bool>(false);
    queuePromptAnswer(host, password, asked);
    chooseMenuItem(host, kExtractMenuItem);

    const std::optional<fs::file_time_type> after = lastWritten(output);
    const std::vector<std::string> alerts = host.alerts().texts();
    const bool saved = !alerts.empty() && alerts.back().rfind(kSavedAlert, 0) == 0;
    if (!saved || !after || (before && *before == *after)) {
      if (*asked && password.empty()) errors << "aihost: the archive asks for a password: give it with --password\n";
      errors << "aihost: no file was written\n";
      return 1;
    }
    host.transcript().add("file written: " + Transcript::oneLine(output.string()));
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
