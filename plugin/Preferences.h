// The plug-in's preferences: the maker-wide base with the update-check settings, and this plug-in's
// layer with the four settings the font archive shares.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "hdicore/InternetGET.h"
#include "hdicore/Menus.h"
#include "hdicore/PrefEntries.h"
#include "hdicore/Preferences.h"
#include "hdicore/Widgets.h"
#include "hdicore/Windows.h"

namespace nv {

class nvBasePrefs {
 public:
  nvBasePrefs();
  nvBasePrefs(const nvBasePrefs&) = delete;
  nvBasePrefs& operator=(const nvBasePrefs&) = delete;

  virtual ~nvBasePrefs();
  // The update-check values as a first launch has them.
  virtual void setDefaults();
  // Schedules the notice flush and the automatic update check, finds or makes the folders, loads
  // the file; then the first-launch welcome, the read and a save.
  virtual void startup();
  // Builds the notice dialog and the update dialog; nothing is shown.
  virtual void postStartup();
  // Saves, then closes the dialogs' windows.
  virtual void preShutdown();
  virtual void shutdown();
  // Binds every key to its entry (adding missing keys with their defaults) and takes the values.
  virtual void readPrefs();
  // Puts the values into their entries and saves the file.
  virtual void writePrefs();
  virtual void reloadPrefs();
  virtual void savePrefs();
  virtual void showWelcome();

  // The maker's group in the host's Preferences menu, with an item for the plug-in named name.
  void installMenu(std::string name);
  // Choosing the plug-in's item in the maker's group: nothing happens.
  void onPreferencesMenu();

  // The start-up notices: the dialog, its flush 30 seconds after startup, and its OK button.
  void buildNoticeDialog();
  void onFlushNotices();
  void onNoticeOK();

  // The one chance per launch of an automatic update check, 90 seconds after startup.
  void onAutoCheckTimer();
  // The check for a newer version, by hand (About box) or automatic, and its schedule.
  void scheduleNextCheck();
  void checkForUpdate(bool manual);
  void onVersionReply();
  void onVersionError();
  void onDownloadReply();
  void onDownloadError();
  // Fetches the new version's link once, then opens it in the browser; beta when Alt was held.
  void startDownload(bool beta);
  // The update dialog.
  void buildUpdateDialog();
  void onAutoCheckToggled();
  void onNotNow();
  void onGetUpdate();
  void onDaysFieldChanging();
  void onDaysFieldChanged();
  // The buttons' common part: the interval from the days field (scheduled and saved), and the box's state.
  void takeDialogSettings();

  bool firstRun = false;
  bool autoCheckDone = false;
  hdi::core::StringPref nextCheckDatePref;
  hdi::core::NumberPref checkIntervalPref;
  hdi::core::BoolPref autoCheckPref;
  hdi::core::Preferences preferences;
  // The preferences file, or the folder where startup found the path broken.
  std::string prefsPath;
  hdi::core::MenuGroup menuGroup;
  hdi::core::MenuItem menuItem;
  int32_t checkIntervalDays = 0;
  bool checkDue = false;
  bool autoCheck = false;
  // "Y-m-d".
  std::string nextCheckDate;
  hdi::core::ModalDialog updateDialog;
  // The days field's text: the interval scheduled last, or the text its filter accepted since.
  std::string daysText;
  hdi::core::TextField daysField;
  hdi::core::Label updateLabel;
  hdi::core::Checkbox autoCheckBox;
  std::string downloadURL;
  std::string downloadFileName;
  // The request in flight, owned here until its reply or error arrives.
  std::unique_ptr<hdi::core::InternetGET> pendingRequest;
  bool manualCheck = false;
  hdi::core::FloatingDialog noticeDialog;
  // The notice dialog's text, kept so that the flush can fill it.
  hdi::core::TextView noticeText;

  // A request's two callbacks go through its own relay, so that a completion reaches the handlers
  // above only when it belongs to the request in pendingRequest. A request replaced while its transfer
  // runs is kept until its own completion arrives and then only freed (a download still opens its link).
  typedef void (nvBasePrefs::*RequestHandler)();
  struct RequestRelay {
    RequestRelay(nvBasePrefs* owner_, RequestHandler onResponse_, RequestHandler onError_)
        : owner(owner_), onResponse(onResponse_), onError(onError_) {}
    void responded() { owner->finishRequest(this, onResponse); }
    void failed() { owner->finishRequest(this, onError); }
    nvBasePrefs* owner;
    RequestHandler onResponse;
    RequestHandler onError;
    const hdi::core::InternetGET* request = nullptr;
  };
  // Makes, stores in pendingRequest and starts a request; false when none could be made.
  bool startRequest(const std::string& url, RequestHandler onResponse, RequestHandler onError);
  // Runs inside the relay's callback: drops the relay, then hands the completion on or frees a replaced request.
  void finishRequest(const RequestRelay* relay, RequestHandler handler);
  // Relays of the requests whose completion has not arrived yet; a list, so their addresses stay put.
  std::list<RequestRelay> requestRelays;
  std::vector<std::unique_ptr<hdi::core::InternetGET>> replacedRequests;
};

class nvPrefs : public nvBasePrefs {
 public:
  nvPrefs();
  ~nvPrefs() override;
  void setDefaults() override;
  void startup() override;
  void preShutdown() override;
  void shutdown() override;
  void readPrefs() override;
  void writePrefs() override;

  hdi::core::BoolPref requirePasswordPref;
  hdi::core::BoolPref automaticModePref;
  hdi::core::BoolPref freeModePref;
  hdi::core::StringPref passwordPref;
};

}  // namespace nv

extern nv::nvPrefs* gPrefs;
