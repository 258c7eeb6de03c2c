// The About box: the maker's About menu group with this plug-in's item, the About dialog, and the
// help panel with its web view.
#pragma once

#include <string>

#include "hdicore/Menus.h"
#include "hdicore/Widgets.h"
#include "hdicore/Windows.h"

namespace nv {

class nvPrefs;

class About {
 public:
  About();
  About(const About&) = delete;
  About& operator=(const About&) = delete;

  // Finds or creates the maker's About menu group and adds this plug-in's item.
  void installMenu();
  // The About dialog, then the help panel.
  void buildWindows();
  // Refreshes the registration line and shows the dialog until it is dismissed.
  void showDialog();

  // The About dialog's widgets.
  void onLogoClicked();
  void onDocumentation();
  void onSupport();
  void onAcknowledgements();
  void onCheckForUpdates();
  void onOK();

  // The help panel: its layout after every resize, and its buttons.
  void layoutHelpPanel();
  void onHelpBack();
  void onHelpHome();
  void onHelpForward();
  void onOpenInBrowser();
  void onHelpClose();

  // The maker's pages the help panel shows.
  static std::string homePage();
  static std::string documentationPage();
  static std::string supportPage();

  nvPrefs* prefs = nullptr;
  hdi::core::Panel helpPanel;
  hdi::core::WebView helpView;
  hdi::core::Button openInBrowserButton;
  hdi::core::Button closeButton;
  hdi::core::Button homeButton;
  hdi::core::Button forwardButton;
  hdi::core::Button backButton;
  std::string versionText;
  std::string lineTwoText;
  std::string userText;
  hdi::core::MenuGroup menuGroup;
  hdi::core::MenuItem menuItem;
  hdi::core::Label userLabel;
  hdi::core::Label versionLabel;
  hdi::core::Label lineTwoLabel;
  hdi::core::Button acknowledgementsButton;
  hdi::core::Button documentationButton;
  hdi::core::Button supportButton;
  hdi::core::ModalDialog dialog;

 private:
  void buildHelpPanel();
  // Closes the About dialog, loads url into the help panel and shows it.
  void showHelpPage(const std::string& url);
};

}  // namespace nv

extern nv::About* gAbout;
