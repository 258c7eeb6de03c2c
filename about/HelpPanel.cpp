// The help panel of the About box: the maker's pages in a web view, with a row of buttons below.
#include <string>

#include "About.h"
#include "Notices.h"
#include "ProductInfo.h"
#include "hdicore/Illustrator.h"

namespace nv {

namespace {

using hdi::core::Button;
using hdi::core::Point;
using hdi::core::Size;

// The button row stands 6 points below the web view and 30 above the panel's bottom.
const double kButtonRowOffset = 30;
// For a panel 800 high, the view is 764 high and the button row sits at 770.
const double kWebViewBottomMargin = 36;
const double kButtonGap = 6;
const double kCloseButtonWidth = 80;
const double kOpenInBrowserWidth = 100;
// The right edge of ">", where the space that centres "Open in browser" begins.
const double kForwardButtonRight = 138;

}  // namespace

// The home page is the maker's site address as it stands.
std::string About::homePage() { return tcove::product::kMakerSiteURL; }

// For a site S and a product named "Abc", this gives S + "/documentation/abc-documentation/".
std::string About::documentationPage() {
  return std::string(tcove::product::kMakerSiteURL) + "/documentation/" + nv::asciiLowerCase(tcove::product::kName) +
         "-documentation/";
}

std::string About::supportPage() { return std::string(tcove::product::kMakerSiteURL) + "/support/"; }

void About::buildHelpPanel() {
  helpPanel = hdi::core::Panel(std::string(tcove::product::kName) + " Help", Size(600, 800), true, true,
                               hdi::core::ImageIDs(20000, 20002, 20001, 20005, 20007, 20006));

  // The 500 by 470 frame lasts only until layoutHelpPanel at the end sizes the view to the panel.
  helpView = hdi::core::WebView(hdi::core::Rect(0, 0, 500, 470));
  helpView.loadURL(documentationPage());
  helpPanel.addWidget(helpView);

  // No smaller than 336 by 200, which leaves the 36-point strip for the button row.
  helpPanel.setSizeConstraint(Size(336, 200));
  helpPanel.setResizeCallback(HDI_CORE_CALLBACK(nv::About, this, layoutHelpPanel));

  const auto addButton = [this](Button& member, const Point& origin, const std::string& text, double width,
                                void (About::*handler)()) {
    // The member is assigned before addWidget, so the widget the panel holds is the one
    // layoutHelpPanel later moves.
    member = Button(origin, text, width);
    member.setClickCallback(hdi::core::__Callback<nv::About>(this, handler));
    helpPanel.addWidget(member);
  };
  addButton(backButton, Point(6, 476), "<", 20, &About::onHelpBack);
  addButton(homeButton, Point(32, 476), "Home", 80, &About::onHelpHome);
  addButton(forwardButton, Point(118, 476), ">", 20, &About::onHelpForward);
  // The x of 92 is only a start; layoutHelpPanel centres this button straight away.
  addButton(openInBrowserButton, Point(92, 476), "Open in browser", kOpenInBrowserWidth, &About::onOpenInBrowser);
  addButton(closeButton, Point(420, 476), "Close", kCloseButtonWidth, &About::onHelpClose);

  if (helpPanel.isShown()) helpView.loadURL(documentationPage());
  // Places every widget for the panel's actual frame before any resize happens.
  layoutHelpPanel();
}

void About::layoutHelpPanel() {
  const Size size = helpPanel.frame().size;
  helpView.setSize(Size(size.width, size.height - kWebViewBottomMargin));

  const double y = size.height - kButtonRowOffset;
  // Close keeps a 6-point gap to the right edge.
  const double closeX = size.width - kCloseButtonWidth - kButtonGap;
  backButton.setOrigin(Point(6, y));
  homeButton.setOrigin(Point(32, y));
  forwardButton.setOrigin(Point(118, y));
  // Centred between ">" and Close. At width 600, closeX is 514, so x is (514 - 138 - 100) / 2 +
  // 138 = 276.
  openInBrowserButton.setOrigin(
      Point((closeX - kForwardButtonRight - kOpenInBrowserWidth) * 0.5 + kForwardButtonRight, y));
  closeButton.setOrigin(Point(closeX, y));
}

void About::onHelpBack() {
  // Focus is dropped before navigating, so the button does not stay focused.
  backButton.unfocus();
  helpView.goBack();
}

void About::onHelpHome() {
  homeButton.unfocus();
  // Home shows the documentation page, not homePage. With Alt held, the view is also reloaded.
  helpView.loadURL(documentationPage());
  hdi::core::Illustrator* illustrator = hdi::core::Illustrator::instance();
  if (illustrator && (illustrator->modifierKeys() & hdi::core::AltModifierKey)) helpView.reload();
}

void About::onHelpForward() {
  forwardButton.unfocus();
  helpView.goForward();
}

void About::onOpenInBrowser() {
  openInBrowserButton.unfocus();
  hdi::core::Illustrator* illustrator = hdi::core::Illustrator::instance();
  // With no host instance the panel is only hidden.
  if (illustrator) illustrator->openURL(helpView.currentURL());
  helpPanel.hide();
}

// The view is left as it is; showHelpPage loads a fresh page on the next showing.
void About::onHelpClose() { helpPanel.hide(); }

}  // namespace nv
