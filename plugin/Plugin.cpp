/*
 * Runs the plug-in object's lifecycle. The constructor resets the shared globals and makes the
 * About box and preferences objects only when the globals report the plug-in enabled. Startup
 * installs the menus, subscribes four host notifiers to two handlers, acquires the host suites and
 * starts a periodic panel refresh. Pre-shutdown saves the preferences and gives the suites back;
 * shutdown removes the menus, frees both objects and unsubscribes the notifiers. Every handler
 * here ends in updatePanel, so each of these events leaves the panel current.
 */
#include "Plugin.h"

#include "About.h"
#include "ArchiveRecord.h"
#include "Globals.h"
#include "HostSuitePointers.h"
#include "Preferences.h"
#include "ProductInfo.h"

namespace tcove {

namespace {

const char kExtractMenuText[] = "Extract Typecove Archive...";
const char kStatusTimerName[] = "typeCoveStatusCheckTimer";
const double kStatusTimerPeriod = 3.0;

}  // namespace

Plugin::Plugin(hdi::core::Plugin* core) : corePlugin(core) {
  if (corePlugin) corePlugin->setName(std::string(product::kName) + " Plugin");
  // Only the base part of gGlobals is reset by this assignment; the archive fields this plug-in
  // adds are cleared one by one below, before init runs.
  static_cast<nvBaseGlobals&>(gGlobals) = nvBaseGlobals();
  gGlobals.automaticMode = false;
  gGlobals.requirePassword = false;
  gGlobals.freeMode = false;
  gGlobals.password.clear();
  gGlobals.init(product::kName);
  // When init leaves the plug-in disabled, gAbout and gPrefs stay null and every lifecycle
  // callback returns at once.
  if (!gGlobals.enabled) return;
  gAbout = new nv::About();
  gPrefs = new nv::nvPrefs();
  gAbout->prefs = gPrefs;
}

void Plugin::startup() {
  if (!gGlobals.enabled) return;
  if (gPrefs) gPrefs->startup();
  if (gAbout) gAbout->installMenu();
  panelMenuItem = hdi::core::MenuItem(hdi::core::WindowToolPalettesMenuGroup, product::kName,
                                      HDI_CORE_CALLBACK(tcove::Plugin, this, onPanelMenu));
  extractMenuItem = hdi::core::MenuItem(hdi::core::TypeUtilitiesMenuGroup, kExtractMenuText,
                                        HDI_CORE_CALLBACK(tcove::Plugin, this, onExtractMenu));
  if (hdi::core::Plugin* kitPlugin = hdi::core::Plugin::instance()) {
    kitPlugin->setMenuUpdateCallback(HDI_CORE_CALLBACK(tcove::Plugin, this, updateMenus));
  }

  hdi::core::Dispatcher* dispatcher = corePlugin ? corePlugin->dispatcher() : nullptr;
  auto subscribe = [&](hdi::core::Notifier& member, hdi::core::NotifierType type, void (Plugin::*handler)()) {
    member = hdi::core::Notifier(type, hdi::core::__Callback<tcove::Plugin>(this, handler));
    hdi::core::registerNotifier(dispatcher, member);
  };
  // Save and Save As share one handler, and a closed document is handled like a changed one, so
  // the archive settings are reloaded for the current document.
  subscribe(beforeSaveNotifier, hdi::core::BeforeSaveNotifierType, &Plugin::onBeforeSave);
  subscribe(beforeSaveAsNotifier, hdi::core::BeforeSaveAsNotifierType, &Plugin::onBeforeSave);
  subscribe(documentChangedNotifier, hdi::core::DocumentChangedNotifierType, &Plugin::onDocumentChanged);
  subscribe(documentClosedNotifier, hdi::core::DocumentClosedNotifierType, &Plugin::onDocumentChanged);

  acquireHostSuites();
  lastPromptPassword.clear();
  archiveFromThisComputer = false;

  // The kit keeps its own copy and ends it with its dispatcher at shutdown.
  hdi::core::registerTimer(dispatcher, hdi::core::Timer(kStatusTimerName, kStatusTimerPeriod,
                                                        HDI_CORE_CALLBACK(tcove::Plugin, this, onStatusTimer)));
}

void Plugin::preShutdown() {
  if (!gGlobals.enabled) return;
  if (gAbout) {
    gAbout->dialog.destroyPlatformDialog();
    gAbout->helpPanel.destroyPlatformPanel();
  }
  // Saves the preferences, the four archive settings held in gGlobals included, before the host
  // suites are given back.
  if (gPrefs) gPrefs->preShutdown();
  releaseHostSuites();
}

void Plugin::shutdown() {
  if (!gGlobals.enabled) return;
  if (gAbout) {
    gAbout->menuItem.removeFromMenu();
    // The maker's other plug-ins may still have items in a group they made.
    if (gAbout->menuGroup.createdHere()) gAbout->menuGroup.removeFromMenu();
  }
  if (gPrefs) gPrefs->shutdown();
  // Each pointer is set to null after deletion, so a later check of it finds no object.
  delete gAbout;
  gAbout = nullptr;
  delete gPrefs;
  gPrefs = nullptr;
  panelMenuItem.removeFromMenu();
  extractMenuItem.removeFromMenu();
  panel.destroyPlatformPanel();
  passwordPrompt.destroyPlatformDialog();
  hdi::core::Dispatcher* dispatcher = corePlugin ? corePlugin->dispatcher() : nullptr;
  hdi::core::unregisterNotifier(dispatcher, beforeSaveNotifier);
  hdi::core::unregisterNotifier(dispatcher, beforeSaveAsNotifier);
  hdi::core::unregisterNotifier(dispatcher, documentChangedNotifier);
  hdi::core::unregisterNotifier(dispatcher, documentClosedNotifier);
}

void Plugin::updateMenus() {
  panelMenuItem.setChecked(panel.isShown());
  // Extract is offered only while documentHasArchive reports an archive in the current document.
  extractMenuItem.setEnabled(documentHasArchive());
  updatePanel();
}

void Plugin::onPanelMenu() {
  panel.setVisible(!panel.isShown());
  updatePanel();
}

void Plugin::onBeforeSave() {
  // Outside automatic mode a save leaves the archive as it is; otherwise the rebuild runs before
  // the document is written.
  if (!gGlobals.automaticMode) return;
  updateArchive();
  updatePanel();
}

void Plugin::onDocumentChanged() {
  loadArchiveSettings();
  updatePanel();
}

void Plugin::onStatusTimer() { updatePanel(); }

}  // namespace tcove
