// The "Typecove" panel: the automatic-archiving switch, the archived-document indicator, the Update,
// Extract and Delete buttons, the password controls, and the flyout entry that switches the panel
// between normal and extract-only mode.
#include "FontArchivePanel.h"

#include <string>

#include "About.h"
#include "ArchiveExtraction.h"
#include "ArchiveRecord.h"
#include "Globals.h"
#include "Plugin.h"
#include "Preferences.h"
#include "ProductInfo.h"
#include "hdicore/Illustrator.h"

namespace {

double initPanelWidth() { return 240.0; }

}  // namespace

double gPanelWidth = initPanelWidth();

namespace tcove {

const char kIndicatorTooltip[] = "When this icon is visible, fonts have been archived inside of the document";

namespace {

using hdi::core::ImageIDs;
using hdi::core::ImageWithRolloverIDs;
using hdi::core::Point;
using hdi::core::Rect;
using hdi::core::Size;

const char kFreeModeEntryID[] = "useFreeMode";
const char kUseFreeMode[] = "Use Free Mode";
const char kUseNormalMode[] = "Use Normal Mode";
const char kAutoOn[] = "Auto ON";
const char kAutoOff[] = "Auto OFF";
const char kRequirePasswordText[] = "Require password to extract font archive";
const char kPasswordTooltip[] = "Enter the password here which would be required to open the Typecove font archive";

const double kNormalHeight = 114;
const double kExtractOnlyHeight = 60;
const double kBuildHeight = 100;

ImageIDs panelIcon() { return ImageIDs(16700, 0, 16701, 16704, 0, 16705); }

ImageWithRolloverIDs switchOnImages() {
  return ImageWithRolloverIDs(24010, 24012, 24011, 24013, 24014, 24015, 24017, 24016, 24018, 24019);
}

ImageWithRolloverIDs switchOffImages() {
  return ImageWithRolloverIDs(24000, 24002, 24001, 24003, 24004, 24005, 24007, 24006, 24008, 24009);
}

ImageWithRolloverIDs archivedImages() { return ImageWithRolloverIDs(25000, 25002, 25001, 25005, 25007, 25006); }

// The panel's geometry, derived from its width at the moment of use.
struct PanelGeometry {
  double width;
  double fullRow;
  double half;
  double rightColumn;

  PanelGeometry()
      : width(gPanelWidth),
        fullRow(width - 12),
        half(fullRow * 0.5 - 3),
        rightColumn(fullRow * 0.5 - 3 + 12) {}
};

bool documentOpen() { return hdi::core::Illustrator::instance()->documentCount() != 0; }

hdi::core::__Callback<Plugin> callback(Plugin* plugin, void (Plugin::*handler)()) {
  return hdi::core::__Callback<Plugin>(plugin, handler);
}

}  // namespace

void Plugin::postStartup() {
  if (!gGlobals.enabled) return;
  if (gAbout) gAbout->buildWindows();
  if (gPrefs) gPrefs->postStartup();

  const PanelGeometry g;
  panel = hdi::core::Panel(product::kName, Size(g.width, kBuildHeight), false, false, panelIcon());

  autoButton = hdi::core::Button(Rect(6, 8, 30, 16), switchOnImages());
  autoButton.setTooltip("Select whether to enable\nTypecove automatic\nfont collecetion");
  autoButton.setClickCallback(callback(this, &Plugin::onAutoToggle));
  autoButton.setSecondClickCallback(callback(this, &Plugin::onAutoToggle));
  panel.addWidget(autoButton);

  autoLabel = hdi::core::Label(Point(38, 10), "Typecove automatic font archiving", 200);
  autoLabel.setClickCallback(callback(this, &Plugin::onAutoToggle));
  autoLabel.setSecondCallback(callback(this, &Plugin::onAutoToggle));
  panel.addWidget(autoLabel);

  archivedIndicator = hdi::core::Label(Rect(94, 6, 23, 20), archivedImages());
  archivedIndicator.setTooltip(kIndicatorTooltip);
  panel.addWidget(archivedIndicator);

  updateButton = hdi::core::Button(Point(g.rightColumn, 6), "Update font archive", g.half);
  updateButton.setTooltip("Update the font archive stored in this document");
  updateButton.setClickCallback(callback(this, &Plugin::onUpdateArchive));
  panel.addWidget(updateButton);

  extractButton = hdi::core::Button(Point(6, 36), "Extract font archive", g.half);
  extractButton.setTooltip("Extract fonts stored in this document into a Zip file");
  extractButton.setClickCallback(callback(this, &Plugin::onExtractArchive));
  panel.addWidget(extractButton);

  deleteButton = hdi::core::Button(Point(g.rightColumn, 36), "Delete font archive", g.half);
  deleteButton.setTooltip("Delete the font archive stored in this document");
  deleteButton.setClickCallback(callback(this, &Plugin::onDeleteArchive));
  panel.addWidget(deleteButton);

  requirePasswordCheckbox = hdi::core::Checkbox(Point(6, 66), kRequirePasswordText, g.fullRow);
  requirePasswordCheckbox.setTooltip(
      "Check this to require a password when extracting fonts from the Typecove archive");
  requirePasswordCheckbox.setClickCallback(callback(this, &Plugin::onRequirePassword));
  panel.addWidget(requirePasswordCheckbox);

  passwordLabel = hdi::core::Label(Point(6, 86), "Password:", 55);
  passwordLabel.setTooltip(kPasswordTooltip);
  panel.addWidget(passwordLabel);

  passwordField = hdi::core::TextField(Point(64, 84), "", g.fullRow - 58);
  passwordField.setTooltip(kPasswordTooltip);
  passwordField.setValueChangedCallback(callback(this, &Plugin::onPasswordChanged));
  passwordField.setValueChangingCallback(callback(this, &Plugin::onPasswordTyped));
  panel.addWidget(passwordField);
  passwordLabel.associateTextField(passwordField);

  panel.setSize(Size(g.width, kNormalHeight));
  updatePanel();
  layoutPanel();

  hdi::core::Flyout flyout;
  flyout.pushEntry(hdi::core::PopupEntry(kFreeModeEntryID, gGlobals.freeMode ? kUseNormalMode : kUseFreeMode));
  flyout.setItemSelectedCallback(callback(this, &Plugin::onFlyoutEntry));
  panel.setFlyout(flyout);

  buildPasswordPrompt();
}

void Plugin::updatePanel() {
  const bool open = documentOpen();
  const bool archive = open && documentHasArchive();

  autoLabel.setText(gGlobals.automaticMode ? kAutoOn : kAutoOff);
  autoButton.setImageIDs(gGlobals.automaticMode ? switchOnImages() : switchOffImages());
  requirePasswordCheckbox.setChecked(gGlobals.requirePassword);
  requirePasswordCheckbox.setEnabled(!gGlobals.freeMode);
  // The password is shown only for an archive this computer wrote, or as the user committed it here over
  // another computer's. Text the user is typing stays until the field commits it, which it does when it
  // loses the focus.
  if (!passwordBeingTyped) {
    const bool shown = (archiveFromThisComputer || passwordCommittedHere) && !gGlobals.freeMode;
    passwordField.setText(shown ? gGlobals.password : std::string());
  }
  archivedIndicator.setVisible(archive);
  updateButton.setEnabled(!gGlobals.freeMode && open);
  deleteButton.setEnabled(!gGlobals.freeMode && archive);
  extractButton.setEnabled(archive);
}

void Plugin::layoutPanel() {
  const PanelGeometry g;
  const bool normal = !gGlobals.freeMode;

  autoButton.setVisible(normal);
  autoLabel.setVisible(normal);
  updateButton.setVisible(normal);
  deleteButton.setVisible(normal);

  if (normal) {
    archivedIndicator.setOrigin(Point(94, 6));
    extractButton.setOrigin(Point(6, 36));
    extractButton.setWidth(g.half);
    requirePasswordCheckbox.setText(kRequirePasswordText);
    requirePasswordCheckbox.setOrigin(Point(6, 66));
    requirePasswordCheckbox.setWidth(g.fullRow);
    passwordLabel.setOrigin(Point(6, 86));
    passwordField.setOrigin(Point(64, 84));
    passwordField.setWidth(g.fullRow - 58);
    panel.setSize(Size(g.width, kNormalHeight));
  } else {
    // One row for the bare check box and the password, one for Extract with the indicator at its end.
    archivedIndicator.setOrigin(Point(g.width - 29, 30));
    extractButton.setOrigin(Point(6, 30));
    extractButton.setWidth(g.fullRow - 35);
    requirePasswordCheckbox.setText("");
    requirePasswordCheckbox.setOrigin(Point(6, 9));
    requirePasswordCheckbox.setWidth(22);
    passwordLabel.setOrigin(Point(22, 9));
    passwordField.setOrigin(Point(77, 6));
    passwordField.setWidth(g.width - 83);
    panel.setSize(Size(g.width, kExtractOnlyHeight));
  }
}

void Plugin::onAutoToggle() {
  autoButton.unfocus();
  gGlobals.automaticMode = !gGlobals.automaticMode;
  updatePanel();
  if (gPrefs) gPrefs->writePrefs();
}

void Plugin::onRequirePassword() {
  requirePasswordCheckbox.unfocus();
  gGlobals.requirePassword = requirePasswordCheckbox.state() == hdi::core::Checkbox::Checked;
  if (documentOpen()) {
    // Another computer's archive is rebuilt from this computer's fonts only by Update or a save.
    if (!documentHasArchiveFromAnotherComputer()) updateArchive();
    updatePanel();
  } else {
    if (gPrefs) gPrefs->writePrefs();
    updatePanel();
  }
}

void Plugin::onPasswordTyped() { passwordBeingTyped = true; }

void Plugin::onPasswordChanged() {
  passwordBeingTyped = false;
  // Enter commits while the field keeps the focus; handing the focus back then ends the edit a second
  // time, and that report must not commit what the refresh below may have emptied.
  static bool returningFocus = false;
  if (returningFocus) return;
  returningFocus = true;
  passwordField.unfocus();
  returningFocus = false;

  const std::string committed = passwordField.text();
  gGlobals.password = committed;
  gGlobals.requirePassword = !committed.empty();
  // In extract-only mode the refresh empties the field; Extract takes the committed text from here.
  if (gGlobals.freeMode) extractOnlyPassword = committed;
  if (documentOpen()) {
    // Another computer's archive is rebuilt from this computer's fonts only by Update or a save; until
    // then the field keeps showing what was committed, which that rebuild stores.
    if (documentHasArchiveFromAnotherComputer()) {
      passwordCommittedHere = true;
    } else {
      // The rewrite stores the field's text, so it must run before the refresh may empty the field.
      updateArchive();
    }
    updatePanel();
  } else {
    updatePanel();
    if (gPrefs) gPrefs->writePrefs();
  }
}

void Plugin::onUpdateArchive() {
  updateButton.unfocus();
  updateArchive();
  updatePanel();
}

void Plugin::onExtractArchive() {
  extractButton.unfocus();
  // What the panel holds, whatever the check box says: the record decides whether a password is needed.
  std::string entered = passwordField.text();
  if (entered.empty() && gGlobals.freeMode) entered = extractOnlyPassword;
  if (gGlobals.requirePassword) gGlobals.password = entered;
  // A committed password serves the one extraction that follows it.
  extractOnlyPassword.clear();
  extractArchive(entered);
}

void Plugin::onFlyoutEntry() {
  hdi::core::Flyout flyout = panel.flyout();
  if (flyout.selectedEntryID() != kFreeModeEntryID) return;
  gGlobals.freeMode = !gGlobals.freeMode;
  for (hdi::core::PopupEntry& entry : flyout.entries()) {
    if (entry.id() == kFreeModeEntryID) entry.setText(gGlobals.freeMode ? kUseNormalMode : kUseFreeMode);
  }
  flyout.update();
  // Extract-only mode loaded no password and rebuilt nothing: back in normal mode the panel shows the
  // current document's settings again. Without a document they are the preferences, which a load clears.
  if (!gGlobals.freeMode && documentOpen()) loadArchiveSettings();
  layoutPanel();
  updatePanel();
}

}  // namespace tcove
