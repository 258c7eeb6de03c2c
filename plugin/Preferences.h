// The plug-in's preferences: the maker-wide base with the update-check settings, and this plug-in's
// layer with the four settings the font archive shares.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hdicore/Menus.h"
#include "hdicore/PrefEntries.h"
#include "hdicore/Preferences.h"
#include "hdicore/Widgets.h"
#include "hdicore/Windows.h"

namespace hdi {
namespace core {
class InternetGET;
}  // namespace core
}  // namespace hdi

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
  // Builds the notice dialog; nothing is shown.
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
  // The update dialog.
  void buildUpdateDialog();
  void onAutoCheckToggled();
  void onNotNow();
  void onGetUpdate();
  void onDaysFieldChanging();
  void onDaysFieldChanged();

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
  std::string daysText;
  hdi::core::TextField daysField;
  hdi::core::Label updateLabel;
  hdi::core::Checkbox autoCheckBox;
  std::string downloadURL;
  std::string downloadFileName;
  // The request in flight, owned here until its reply or error arrives.
  std::shared_ptr<hdi::core::InternetGET> pendingRequest;
  bool manualCheck = false;
  hdi::core::FloatingDialog noticeDialog;
  // The notice dialog's text, kept so that the flush can fill it.
  hdi::core::TextView noticeText;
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
