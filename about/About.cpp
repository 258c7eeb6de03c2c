/*
 * Puts this plug-in's item under the maker's About menu group and drives the About dialog and the
 * help panel. installMenu shares a group already made under the same name, or creates one, and the
 * item's click calls showDialog. buildWindows builds the modal dialog and then the help panel, so
 * it must run before any handler here is used. showDialog fills in the user line each time before
 * it shows the dialog. The handlers close the dialog before they load a page into the help panel
 * or ask prefs, which may be null, for an update check.
 */
#include "About.h"

#include <cstdint>

#include "Notices.h"
#include "Preferences.h"
#include "ProductInfo.h"
#include "hdicore/Alert.h"
#include "hdicore/Illustrator.h"

namespace nv {

namespace {

using hdi::core::Button;
using hdi::core::Label;
using hdi::core::Point;
using hdi::core::Rect;
using hdi::core::Size;

const char kMenuItemSuffix[] = "...";
const int32_t kMenuGroupOptions = 1;
const hdi::core::ImageID kLogoImage = 16500;
const char kRightsLine[] = "Copyright Norvale. All rights reserved.";
const char kKitMakerSite[] = "https://www.hotdoorcore.example";

const double kDialogWidth = 300;
const double kLabelWidth = 270;

// installMenu compares this exact text with each existing group's name, so plug-ins that build the
// same string share one group.
std::string menuGroupName() { return std::string("About ") + tcove::product::kMaker + " Plugins"; }

// The banner has one size: it fills the 100 % place of the light group and of the group the host
// shows on rollover and in the dark interface.
hdi::core::ImageWithRolloverIDs logoImages() {
  return hdi::core::ImageWithRolloverIDs(kLogoImage, 0, 0, 0, 0, kLogoImage, 0, 0, 0, 0);
}

}  // namespace

About::About() = default;

void About::installMenu() {
  const std::string groupName = menuGroupName();
  hdi::core::Illustrator* illustrator = hdi::core::Illustrator::instance();
  // With no host instance the count is zero, so the loop is skipped and a new group is created
  // below.
  const uint32_t groupCount = illustrator ? illustrator->menuGroupCount() : 0;
  for (uint32_t index = 0; index < groupCount; ++index) {
    const hdi::core::MenuGroup group = illustrator->menuGroupAt(index);
    // Entries without a group and entries named otherwise are skipped; the first match wins.
    if (group.hasNoGroup() || group.name() != groupName) continue;
    // Rebuilt from the found group's handles so the item joins that group instead of making a
    // duplicate.
    menuGroup = hdi::core::MenuGroup(group.itemHandle(), group.groupHandle());
    break;
  }
  // Reached with an empty group only when nothing matched.
  if (menuGroup.isEmpty()) menuGroup = hdi::core::MenuGroup(hdi::core::AboutMenuGroup, groupName, kMenuGroupOptions);
  // The item text is the product name followed by "...".
  menuItem = hdi::core::MenuItem(menuGroup, std::string(tcove::product::kName) + kMenuItemSuffix,
                                 HDI_CORE_CALLBACK(nv::About, this, showDialog));
}

void About::buildWindows() {
  // The height starts at 264 and is set to 288 once every widget is in place.
  dialog = hdi::core::ModalDialog(std::string("About ") + tcove::product::kName, Size(kDialogWidth, 264));

  // Never seen: it stands beyond the right edge and only gives Escape something to press.
  Button cancelButton(Point(310, 0), "", 0);
  cancelButton.setStyle(Button::CancelStyle);
  // Escape goes to the same handler as OK, so it only dismisses.
  cancelButton.setClickCallback(HDI_CORE_CALLBACK(nv::About, this, onOK));
  dialog.addWidget(cancelButton);

  // The logo spans the full width and the top 104 points, above the text at 116.
  Label logo(Rect(0, 0, kDialogWidth, 104), logoImages());
  logo.setClickCallback(HDI_CORE_CALLBACK(nv::About, this, onLogoClicked));
  dialog.addWidget(logo);

  versionText = std::string("Version ") + tcove::product::kVersion;
  lineTwoText = kRightsLine;
  versionLabel = Label(Point(20, 116), versionText, kLabelWidth);
  dialog.addWidget(versionLabel);
  lineTwoLabel = Label(Point(20, 130), lineTwoText, kLabelWidth);
  dialog.addWidget(lineTwoLabel);
  // Left empty here: showDialog fills it from the host on every showing.
  userText = "";
  userLabel = Label(Point(20, 154), userText, kLabelWidth);
  dialog.addWidget(userLabel);

  Button checkButton(Point(20, 196), "Check for updates", 155);
  checkButton.setStyle(Button::NormalStyle);
  checkButton.setClickCallback(HDI_CORE_CALLBACK(nv::About, this, onCheckForUpdates));
  dialog.addWidget(checkButton);

  documentationButton = Button(Point(20, 224), "Documentation", 155);
  documentationButton.setTooltip("Open online documentation in your browser");
  documentationButton.setStyle(Button::NormalStyle);
  documentationButton.setClickCallback(HDI_CORE_CALLBACK(nv::About, this, onDocumentation));
  dialog.addWidget(documentationButton);

  supportButton = Button(Point(185, 224), "Support", 95);
  supportButton.setTooltip("Open online support in your browser");
  supportButton.setStyle(Button::NormalStyle);
  supportButton.setClickCallback(HDI_CORE_CALLBACK(nv::About, this, onSupport));
  dialog.addWidget(supportButton);

  acknowledgementsButton = Button(Point(20, 252), "Acknowledgements", 155);
  acknowledgementsButton.setStyle(Button::NormalStyle);
  acknowledgementsButton.setClickCallback(HDI_CORE_CALLBACK(nv::About, this, onAcknowledgements));
  dialog.addWidget(acknowledgementsButton);

  Button okButton(Point(185, 252), "OK", 95);
  okButton.setStyle(Button::DefaultStyle);
  okButton.setClickCallback(HDI_CORE_CALLBACK(nv::About, this, onOK));
  dialog.addWidget(okButton);

  dialog.setSize(Size(kDialogWidth, 288));

  // Built after the dialog, so the handlers that load pages always find the panel and its view.
  buildHelpPanel();
}

void About::showDialog() {
  hdi::core::Illustrator* illustrator = hdi::core::Illustrator::instance();
  // With no host instance the user line is empty. The organization is added only when it is not
  // empty, so "name" and "org" give "name - org".
  userText = illustrator ? illustrator->userName() : "";
  const std::string organization = illustrator ? illustrator->userOrganization() : "";
  if (!organization.empty()) userText += " - " + organization;
  userLabel.setText(userText);
  // Blocks until a handler dismisses the dialog.
  dialog.showModal();
}

void About::onAcknowledgements() {
  const std::string credit = std::string("This product was built using Hot Door CORE \n(") + kKitMakerSite + ")";
  // The newline in the credit becomes "; ", so the alert shows it on one line.
  hdi::core::alert(replaceAll(credit, "\n", "; "));
  acknowledgementsButton.unfocus();
}

void About::onOK() { dialog.dismiss(); }

void About::onCheckForUpdates() {
  // The dialog closes first because the check can show its own modal update dialog. Passing true
  // marks the check as manual, so a failure is reported.
  dialog.dismiss();
  // With no prefs set, the button only closes the dialog.
  if (prefs) prefs->checkForUpdate(true);
}

void About::onDocumentation() { showHelpPage(documentationPage()); }

void About::onSupport() { showHelpPage(supportPage()); }

void About::onLogoClicked() { showHelpPage(homePage()); }

void About::showHelpPage(const std::string& url) {
  dialog.dismiss();
  // The page loads before the panel shows, so the panel never shows the previous page.
  helpView.loadURL(url);
  helpPanel.show();
}

}  // namespace nv
