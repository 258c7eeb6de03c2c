/*
 * Keeps the plug-in's settings in one file under the maker's application-data folder. The base
 * class binds the update-check keys, and the derived one adds the four archive settings mirrored
 * in gGlobals. Startup schedules the delayed notice flush and update check, builds the folder path
 * and loads the file. readPrefs binds each key to an entry and copies the value out; writePrefs
 * copies the values back and saves. Saving is skipped whenever prefsPath does not end in the
 * file's name, so a broken path keeps the settings in memory only. Because readPrefs and
 * writePrefs are virtual, calls made from the base reach the derived layer.
 */
#include "Preferences.h"

#include "Globals.h"
#include "IntegerRange.h"
#include "Notices.h"
#include "ProductInfo.h"
#include "hdicore/Alert.h"
#include "hdicore/Date.h"
#include "hdicore/FileServices.h"
#include "hdicore/Illustrator.h"
#include "hdicore/Notifiers.h"

namespace nv {

namespace {

using tcove::product::kLine;
using tcove::product::kMaker;
using tcove::product::kName;

const char kDateFormat[] = "Y-m-d";
const char kFileName[] = "Preferences";
// Others are kept out by the maker's folder above it.
const int kProductFolderMode = 0777;
const int32_t kMakerGroupOptions = 1;

// The notices are flushed before the automatic update check runs: 30 seconds after startup against
// 90.
const double kFlushDelaySeconds = 30.0;
const double kAutoCheckDelaySeconds = 90.0;

const char kNextCheckKey[] = "vCheckDue";
const char kCheckIntervalKey[] = "vCheckFreq";
const char kAutoCheckKey[] = "autoVCheck";
const char kRequirePasswordKey[] = "usePasswd";
const char kPasswordKey[] = "pWord";
const char kAutomaticModeKey[] = "TypecoveOn";
const char kFreeModeKey[] = "freeMode";
const int32_t kDefaultCheckIntervalDays = 30;

std::string makerGroupName() { return std::string(kMaker) + " Plugins"; }

std::string bugAlert(const std::string& what) {
  return std::string(kName) + ": There was an error " + what + ". Please report this as a bug.";
}

// Today is on or after date; a text that is no date counts as 1970-01-01.
bool dueBy(const hdi::core::Date& today, const std::string& date) { return today >= hdi::core::Date(date); }

// Startup leaves a folder's path when it could not complete the file's: saving there would write a
// file in place of a folder, so the settings then stay in memory.
bool namesTheFile(const std::string& path) {
  const std::string ending = std::string("/") + kFileName;
  // Example: with the ending "/Preferences" (12 bytes), "/x/Preferences" passes, while
  // "/Preferences" alone or a folder's path fails.
  return path.size() > ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0;
}

void saveDocument(hdi::core::Preferences& preferences, const std::string& path) {
  if (namesTheFile(path)) preferences.save(path);
}

}  // namespace

nvBasePrefs::nvBasePrefs() = default;
nvBasePrefs::~nvBasePrefs() = default;

void nvBasePrefs::setDefaults() {
  const hdi::core::Date today = hdi::core::Date::current();
  checkIntervalDays = kDefaultCheckIntervalDays;
  // The next check is set to today, so checkDue comes out true at once.
  nextCheckDate = today.format(kDateFormat);
  checkDue = dueBy(today, nextCheckDate);
  manualCheck = false;
  autoCheckDone = false;
}

void nvBasePrefs::startup() {
  // Both are scheduled before any early return, so the flush and the check still run when the file
  // cannot be found or loaded.
  hdi::core::callAfterDelay(HDI_CORE_CALLBACK(nv::nvBasePrefs, this, onAutoCheckTimer), kAutoCheckDelaySeconds);
  hdi::core::callAfterDelay(HDI_CORE_CALLBACK(nv::nvBasePrefs, this, onFlushNotices), kFlushDelaySeconds);
  firstRun = false;

  prefsPath = hdi::core::appDataFolder(kMaker, true);
  // Without the maker's folder, prefsPath stays a folder's path, so every later save is skipped.
  if (!hdi::core::pathExists(prefsPath)) return;
  prefsPath += "/" + std::string(kName) + " " + kLine;
  if (!hdi::core::pathExists(prefsPath) && !hdi::core::createFolder(prefsPath, kProductFolderMode)) {
    hdi::core::alert(bugAlert("creating the preferences directory"));
  }
  // Checked again so that a failed create and a folder that is still absent both end here, with
  // prefsPath left on the folder.
  if (!hdi::core::pathExists(prefsPath)) {
    hdi::core::alert(bugAlert("verifying the preferences location"));
    return;
  }
  prefsPath += "/" + std::string(kFileName);
  // Taken before loading: the welcome is queued only when no file existed at this path.
  firstRun = !hdi::core::pathExists(prefsPath);
  if (!preferences.load(prefsPath)) {
    hdi::core::alert(bugAlert("loading the preferences file"));
    return;
  }
  if (firstRun) showWelcome();
  readPrefs();
  savePrefs();
}

void nvBasePrefs::postStartup() {
  buildNoticeDialog();
  buildUpdateDialog();
}

void nvBasePrefs::preShutdown() {
  savePrefs();
  updateDialog.destroyPlatformDialog();
  noticeDialog.destroyPlatformDialog();
}

void nvBasePrefs::shutdown() {
  if (!menuItem.isEmpty()) menuItem.removeFromMenu();
}

void nvBasePrefs::readPrefs() {
  const hdi::core::Date today = hdi::core::Date::current();
  // A missing date key is stored as today, which makes the check due at the first read.
  preferences.persistentString(kNextCheckKey, today.format(kDateFormat), nextCheckDatePref);
  nextCheckDate = nextCheckDatePref.value();
  // Only held within 32 bits here: the next scheduling clamps the interval.
  preferences.persistentNumber(kCheckIntervalKey, kDefaultCheckIntervalDays, checkIntervalPref);
  // Example: a stored 3000000000 becomes 2147483647 instead of wrapping.
  checkIntervalDays = int32FromInteger(checkIntervalPref.value());
  preferences.persistentBool(kAutoCheckKey, true, autoCheckPref);
  autoCheck = autoCheckPref.value();
  checkDue = dueBy(today, nextCheckDate);
}

void nvBasePrefs::writePrefs() {
  nextCheckDatePref.setValue(nextCheckDate);
  checkIntervalPref.setValue(checkIntervalDays);
  autoCheckPref.setValue(autoCheck);
  saveDocument(preferences, prefsPath);
}

void nvBasePrefs::reloadPrefs() {
  if (preferences.isEmpty()) {
    preferences.load(prefsPath);
  } else {
    preferences.reload(prefsPath);
  }
}

void nvBasePrefs::savePrefs() { writePrefs(); }

void nvBasePrefs::showWelcome() {
  postMessage("Welcome to " + std::string(kName) +
              "! \n\nPlease note that the plugin's About Box has buttons for online documentation and support.");
}

void nvBasePrefs::installMenu(std::string name) {
  const std::string groupName = makerGroupName();
  const hdi::core::Illustrator* application = hdi::core::Illustrator::instance();
  const uint32_t count = application->menuGroupCount();
  // Takes the first host group named after the maker, skipping entries that carry no group; the
  // item then joins that group.
  for (uint32_t index = 0; index < count; ++index) {
    const hdi::core::MenuGroup group = application->menuGroupAt(index);
    if (group.hasNoGroup()) continue;
    if (group.name() == groupName) {
      menuGroup = group;
      break;
    }
  }
  // The maker's other plug-ins share the group: whichever starts first makes it.
  if (menuGroup.isEmpty()) {
    menuGroup = hdi::core::MenuGroup(hdi::core::PreferencesMenuGroup, groupName, kMakerGroupOptions);
  }
  menuItem = hdi::core::MenuItem(menuGroup, name + "...", HDI_CORE_CALLBACK(nv::nvBasePrefs, this, onPreferencesMenu));
}

void nvBasePrefs::onPreferencesMenu() {}


nvPrefs::nvPrefs() = default;
nvPrefs::~nvPrefs() = default;

void nvPrefs::setDefaults() {}

void nvPrefs::startup() {
  // The base startup already calls the virtual readPrefs and savePrefs, so this layer's keys are
  // bound and saved there; the reload and second read take the values back from the file.
  nvBasePrefs::startup();
  installMenu(kName);
  reloadPrefs();
  readPrefs();
}

void nvPrefs::preShutdown() {
  // Each base preShutdown saves through the virtual writePrefs, so every call here writes all the
  // keys of both layers.
  nvBasePrefs::preShutdown();
  writePrefs();
  nvBasePrefs::preShutdown();
  savePrefs();
}

void nvPrefs::shutdown() {}

void nvPrefs::readPrefs() {
  nvBasePrefs::readPrefs();
  // Each default is the value gGlobals holds when the read runs, so a missing key is added with
  // that value.
  preferences.persistentBool(kRequirePasswordKey, gGlobals.requirePassword, requirePasswordPref);
  gGlobals.requirePassword = requirePasswordPref.value();
  preferences.persistentString(kPasswordKey, gGlobals.password, passwordPref);
  gGlobals.password = passwordPref.value();
  preferences.persistentBool(kAutomaticModeKey, gGlobals.automaticMode, automaticModePref);
  gGlobals.automaticMode = automaticModePref.value();
  preferences.persistentBool(kFreeModeKey, gGlobals.freeMode, freeModePref);
  gGlobals.freeMode = freeModePref.value();
}

void nvPrefs::writePrefs() {
  // The base call saves before this layer's entries are updated; the save below writes them.
  nvBasePrefs::writePrefs();
  freeModePref.setValue(gGlobals.freeMode);
  requirePasswordPref.setValue(gGlobals.requirePassword);
  automaticModePref.setValue(gGlobals.automaticMode);
  passwordPref.setValue(gGlobals.password);
  saveDocument(preferences, prefsPath);
}

}  // namespace nv
