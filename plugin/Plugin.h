// The one plug-in object: its lifecycle, its menu items, notifiers and status timer, and the panel
// and password prompt of the font archive.
#pragma once

#include <string>

#include "AIArray.h"
#include "hdicore/Menus.h"
#include "hdicore/Notifiers.h"
#include "hdicore/Plugin.h"
#include "hdicore/Widgets.h"
#include "hdicore/Windows.h"

namespace tcove {

class Plugin {
 public:
  explicit Plugin(hdi::core::Plugin* corePlugin);
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  // Lifecycle callbacks; each does nothing while the plug-in is not enabled.
  void startup();
  void postStartup();
  void preShutdown();
  void shutdown();

  void updateMenus();
  void onPanelMenu();
  void onExtractMenu();
  void onBeforeSave();
  void onDocumentChanged();
  void onStatusTimer();

  // The current document's archive record.
  void loadArchiveSettings();
  void updateArchive();
  // Appends the zip and the font list to the record; the last host result, 0 on success. completed
  // tells whether the build ran to its end: a document without text, or both entries appended.
  AIErr buildArchive(AIArrayRef record, bool& completed);

  void onPromptCancel();
  void onDeleteArchive();
  // Builds the password prompt of the Extract menu command once; the panel's post-startup calls it last.
  void buildPasswordPrompt();

  // The panel.
  void updatePanel();
  void layoutPanel();
  void onAutoToggle();
  void onRequirePassword();
  void onPasswordChanged();
  void onPasswordTyped();
  void onUpdateArchive();
  void onExtractArchive();
  void onFlyoutEntry();

  hdi::core::Plugin* corePlugin;
  hdi::core::Notifier beforeSaveNotifier;
  hdi::core::Notifier beforeSaveAsNotifier;
  hdi::core::Notifier documentChangedNotifier;
  hdi::core::Notifier documentClosedNotifier;
  hdi::core::Panel panel;
  hdi::core::MenuItem panelMenuItem;
  hdi::core::MenuItem extractMenuItem;
  hdi::core::Button updateButton;
  hdi::core::Button extractButton;
  hdi::core::Button deleteButton;
  hdi::core::Button autoButton;
  hdi::core::Label autoLabel;
  hdi::core::Label archivedIndicator;
  hdi::core::Label passwordLabel;
  hdi::core::Checkbox requirePasswordCheckbox;
  hdi::core::TextField passwordField;
  hdi::core::ModalDialog passwordPrompt;
  hdi::core::TextField promptField;
  hdi::core::Label promptLabel;
  // The last non-empty answer given in the password prompt.
  std::string lastPromptPassword;
  // The current document's archive was written on this computer.
  bool archiveFromThisComputer = false;
  // A password was committed in the panel over the current document's archive from another computer,
  // which stays as it was: the field shows that password, which the next rebuild stores.
  bool passwordCommittedHere = false;
  // The password field's text was changed by the user since it was last committed or set.
  bool passwordBeingTyped = false;
  // The password last committed in the panel's field in extract-only mode, where the refresh empties
  // the field; the panel's Extract uses it once when it finds the field empty.
  std::string extractOnlyPassword;
};

// The hooks the kit's entry routine calls through hdi::core::hooks.
bool createPluginObject(hdi::core::Plugin* corePlugin);
void destroyPluginObject(hdi::core::Plugin* corePlugin);

}  // namespace tcove

extern tcove::Plugin* gPlugin;
