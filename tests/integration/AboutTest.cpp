// The About box as a user meets it: its menu item in the maker's shared group, the dialog and what its
// buttons and logo do, and the help panel with its layout and navigation, driven through the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "PluginHostTest.h"
#include "Preferences.h"
#include "ProductInfo.h"
#include "aihost/Alerts.h"
#include "aihost/Host.h"
#include "aihost/Menus.h"
#include "aihost/Runtime.h"
#include "aihost/Transcript.h"
#include "aihost/Windows.h"

namespace typecove_test {
namespace {

using aihost::WidgetKind;
using aihost::WidgetView;
using aihost::WindowView;

const char kAboutGroup[] = "About";  // the host's built-in About group
// Each of the maker's plug-ins puts its About item into one shared group of this exact name,
// placed under the host's About group; a name that differs only in letter case is a different
// group.
const char kMakerGroup[] = "About Norvale Plugins";
const char kAboutItem[] = "Typecove...";
const char kDialog[] = "About Typecove";
const char kHelpPanel[] = "Typecove Help";
// The same as the product's site address, with no "/" at the end; the documentation and support
// pages below start with it, and the logo opens it.
const char kHomePage[] = "https://www.norvale.example";
const char kDocumentationPage[] = "https://www.norvale.example/documentation/typecove-documentation/";
const char kSupportPage[] = "https://www.norvale.example/support/";
// The whole text of the single alert that Acknowledgements shows; it is compared byte for byte.
const char kCredit[] = "This product was built using Hot Door CORE ; (https://www.hotdoorcore.example)";

// The About dialog's widgets in the order they are added.
enum DialogWidget { kCancel, kLogo, kVersion, kRights, kUser, kCheck, kDocumentation, kSupport, kAcknowledge, kOK };
// The help panel's widgets in the order they are added.
enum HelpWidget { kWebView, kBack, kHome, kForward, kOpenInBrowser, kClose };

// Widgets are addressed by their index in the order they were added, written "#" and the number;
// for example, kDocumentation is 6 and gives "#6".
std::string selector(int index) { return "#" + std::to_string(index); }

// Turns a frame into x, y, width and height, so that a whole frame compares in one EXPECT_EQ and
// prints readably when it fails.
std::vector<double> box(const aihost::Frame& frame) { return {frame.x, frame.y, frame.width, frame.height}; }

class AboutBox : public PluginHostTest {
 protected:
  // Foreign groups are added under the host's About group before the host starts, so the plug-in
  // finds them in place when it sets up its item; a failed add reports the host's error.
  aihost::Host& start(const std::vector<std::string>& foreignGroups = {}) {
    aihost::Host& host = makeHost();
    std::string error;
    for (const std::string& name : foreignGroups)
      EXPECT_TRUE(host.menus().addForeignGroup(kAboutGroup, name, error)) << error;
    host.start();
    return host;
  }

  // A missing window fails the test and returns an empty view.
  WindowView window(const std::string& title) {
    WindowView view;
    EXPECT_TRUE(host_->windows().findWindow(title, view)) << title;
    return view;
  }

  // Chooses the About item; each action runs in turn inside the dialog's loop. The item is looked for
  // in the maker's About group: the maker's Preferences group holds an item of the same text.
  void showAbout(const std::vector<std::function<void()>>& actions) {
    // The actions are queued before the item is chosen because the dialog runs a modal loop:
    // choose returns only once the dialog has closed, so anything done inside it must already be
    // waiting.
    for (const auto& action : actions) host_->windows().queueForDialog(kDialog, action);
    std::string error;
    EXPECT_TRUE(host_->menus().choose(kAboutItem, error, kMakerGroup)) << error;
    // Every queued action must have run, and the dialog must be hidden once choose returns.
    EXPECT_EQ(host_->windows().queuedDialogActions(), 0u);
    EXPECT_FALSE(window(kDialog).shown);
  }

  void click(const std::string& title, int widget) {
    std::string error;
    EXPECT_TRUE(host_->windows().click(title, selector(widget), error)) << error;
  }

  // The widget is captured by value, so the click can run later inside the dialog's loop.
  std::function<void()> clicking(DialogWidget widget) {
    return [this, widget] { click(kDialog, widget); };
  }

  // The registration line as the dialog shows it.
  std::string shownUserLine() {
    std::string line;
    // The line is read inside the loop while the dialog is up, and OK then closes it. A read after
    // showAbout would see a hidden dialog.
    showAbout({[&] {
                 line = window(kDialog).widgets.at(kUser).text;
               },
               clicking(kOK)});
    return line;
  }

  // The help panel shown through the dialog's "Documentation" button.
  void openDocumentation() { showAbout({clicking(kDocumentation)}); }

  // This reads a fresh view on each call, so a value taken before a click never changes after it.
  WidgetView helpWidget(HelpWidget which) { return window(kHelpPanel).widgets.at(which); }

  // Transcript lines written since mark.
  std::vector<std::string> linesSince(size_t mark) {
    const auto& lines = host_->transcript().lines();
    // mark is a line count taken before an action, so lines can only have grown since then and
    // begin() + mark stays within the vector.
    return std::vector<std::string>(lines.begin() + static_cast<long>(mark), lines.end());
  }

  // Groups named kMakerGroup, in index order, with the texts of their items.
  std::vector<std::vector<std::string>> makerGroups() {
    std::vector<std::vector<std::string>> found;
    // Every group of that name adds an entry, even an empty one. An empty inner vector is a group
    // of that name holding none of the items, such as another plug-in's group.
    for (const aihost::MenuGroupView& group : host_->menus().groups()) {
      if (group.name != kMakerGroup) continue;
      found.emplace_back();
      for (const aihost::MenuItemView& item : group.items) found.back().push_back(item.text);
    }
    return found;
  }
};

TEST_F(AboutBox, TheItemJoinsTheMakersGroupOrANewOne) {
  struct Case {
    std::vector<std::string> foreign;
    std::vector<std::vector<std::string>> expectedGroups;
    bool openerOurs;  // the group opening the item was made here
  };
  // The cases are: no foreign group, so the plug-in makes its own; one foreign group, which the
  // item joins; two, after an unrelated group, where the lower index takes the item and the other
  // stays empty; and case variants, which do not match, so the plug-in makes its own.
  const std::vector<Case> cases = {
      {{}, {{kAboutItem}}, true},
      {{kMakerGroup}, {{kAboutItem}}, false},
      {{"Another Group", kMakerGroup, kMakerGroup}, {{kAboutItem}, {}}, false},  // the lower index wins
      {{"about norvale plugins", "About Norvale plugins"}, {{kAboutItem}}, true},  // case matters
  };
  // After quitting, a group made here is gone and another plug-in's group stays, without the item.
  const auto leftAfterQuit = [](const Case& c) {
    // A group made here is removed at quit and leaves nothing. Foreign groups stay, as many as
    // there were, each without the item; the third case leaves two empty groups.
    std::vector<std::vector<std::string>> left;
    if (!c.openerOurs) left.resize(c.expectedGroups.size());
    return left;
  };
  for (const Case& c : cases) {
    // The foreign counts 0, 1, 3 and 2 tell the cases apart.
    SCOPED_TRACE(c.foreign.size());
    start(c.foreign);
    EXPECT_EQ(makerGroups(), c.expectedGroups);
    aihost::MenuItemView opener;
    // The opener is the item in the host's About group that leads to the maker's group; its
    // foreign flag tells whether another plug-in made it.
    ASSERT_TRUE(findItem(kAboutGroup, kMakerGroup, &opener));
    EXPECT_EQ(opener.foreign, !c.openerOurs);

    host_->quit();
    EXPECT_EQ(makerGroups(), leftAfterQuit(c));
    // The opener is still there after quit only when another plug-in made it.
    EXPECT_EQ(findItem(kAboutGroup, kMakerGroup), !c.openerOurs);
    // Each case needs a fresh host, because the menu is set up when the host starts.
    closeHost();
  }
}

TEST_F(AboutBox, DialogShowsTheBannerTheLinesAndTheButtons) {
  aihost::Host& host = start();
  host.runtime().setUserName("Ada Lovelace");
  WindowView dialog;
  showAbout({[&] { dialog = window(kDialog); }, clicking(kOK)});

  EXPECT_EQ(dialog.kind, aihost::WindowKind::ModalDialog);
  EXPECT_EQ(dialog.title, kDialog);
  EXPECT_EQ(box(dialog.frame), (std::vector<double>{0, 0, 300, 288}));
  struct Expected {
    WidgetKind kind;
    std::vector<double> frame;
    std::string text;
    std::string tooltip;
    int style;
  };
  // The rows are in DialogWidget order. The cancel button sits at x 310 with no width, outside the
  // 300-wide dialog. Style is compared for text buttons only: 10 for cancel, 20 for OK and 30 for
  // the rest.
  const Expected expected[] = {
      {WidgetKind::TextButton, {310, 0, 0, 21}, "", "", 10},
      {WidgetKind::ImageLabel, {0, 0, 300, 104}, "", "", 30},
      {WidgetKind::TextLabel, {20, 116, 270, 16}, "Version 25.1.1", "", 30},
      {WidgetKind::TextLabel, {20, 130, 270, 16}, "Copyright Norvale. All rights reserved.", "", 30},
      {WidgetKind::TextLabel, {20, 154, 270, 16}, "Ada Lovelace", "", 30},
      {WidgetKind::TextButton, {20, 196, 155, 21}, "Check for updates", "", 30},
      {WidgetKind::TextButton, {20, 224, 155, 21}, "Documentation", "Open online documentation in your browser", 30},
      {WidgetKind::TextButton, {185, 224, 95, 21}, "Support", "Open online support in your browser", 30},
      {WidgetKind::TextButton, {20, 252, 155, 21}, "Acknowledgements", "", 30},
      {WidgetKind::TextButton, {185, 252, 95, 21}, "OK", "", 20},
  };
  ASSERT_EQ(dialog.widgets.size(), std::size(expected));
  for (size_t i = 0; i < dialog.widgets.size(); ++i) {
    SCOPED_TRACE(i);
    const WidgetView& widget = dialog.widgets[i];
    EXPECT_EQ(widget.kind, expected[i].kind);
    EXPECT_EQ(box(widget.frame), expected[i].frame);
    EXPECT_EQ(widget.text, expected[i].text);
    EXPECT_EQ(widget.tooltip, expected[i].tooltip);
    if (widget.kind == WidgetKind::TextButton) {
      EXPECT_EQ(widget.style, expected[i].style);
    }
  }
  const aihost::ImageSet logo = {16500, 0, 0, 0, 0, 16500, 0, 0, 0, 0};
  EXPECT_EQ(dialog.widgets[kLogo].images, logo);
  // Building and showing the dialog raises no alert.
  EXPECT_TRUE(host.alerts().shown().empty());
}

TEST_F(AboutBox, RegistrationLineFollowsNameAndOrganisation) {
  aihost::Host& host = start();
  struct Case {
    std::string name;
    std::string organization;
    std::string line;
  };
  // Name and organisation are joined by " - " whenever the organisation is set, even when the name
  // is empty, as the third case shows.
  const Case cases[] = {
      {"Ada Lovelace", "Analytical Engines", "Ada Lovelace - Analytical Engines"},
      {"Ada Lovelace", "", "Ada Lovelace"},
      {"", "Analytical Engines", " - Analytical Engines"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    host.runtime().setUserName(c.name);
    host.runtime().setOrganization(c.organization);
    EXPECT_EQ(shownUserLine(), c.line);
    EXPECT_EQ(shownUserLine(), c.line);  // shown again: rebuilt, not appended to
  }
}

TEST_F(AboutBox, UnseenCancelButtonAnswersOnlyEscape) {
  start();
  showAbout({[&] {
    std::string error;
    // The cancel button cannot be clicked; Escape, pressed while focus is on Support, dismisses
    // the dialog through it without activating Support, so the help panel stays hidden.
    EXPECT_FALSE(host_->windows().click(kDialog, selector(kCancel), error));
    EXPECT_TRUE(host_->windows().pressKey(kDialog, "Support", aihost::Key::Escape, error)) << error;
  }});
  EXPECT_FALSE(window(kHelpPanel).shown);
}

TEST_F(AboutBox, AcknowledgementsShowOneLineAndKeepTheDialogOpen) {
  aihost::Host& host = start();
  showAbout({[&] {
               click(kDialog, kAcknowledge);
               EXPECT_TRUE(window(kDialog).shown);
               // Once the alert is dismissed, focus is back on the document while the dialog is
               // still up.
               EXPECT_TRUE(host.windows().documentHasFocus());
             },
             clicking(kOK)});
  ASSERT_EQ(host.alerts().shown().size(), 1u);
  EXPECT_EQ(host.alerts().shown()[0].kind, "alert");
  EXPECT_EQ(host.alerts().shown()[0].text, kCredit);
}

TEST_F(AboutBox, PagesOpenInTheHelpPanelAfterTheDialogCloses) {
  const std::pair<DialogWidget, const char*> cases[] = {
      {kDocumentation, kDocumentationPage}, {kSupport, kSupportPage}, {kLogo, kHomePage}};
  for (const auto& [button, page] : cases) {
    SCOPED_TRACE(page);
    aihost::Host& host = start();
    EXPECT_FALSE(window(kHelpPanel).shown);
    showAbout({clicking(button)});  // one action only: a dialog left open would be a host problem
    EXPECT_TRUE(window(kHelpPanel).shown);
    EXPECT_EQ(helpWidget(kWebView).url, page);
    // Each page opens inside the help panel, and nothing goes to the system's browser.
    EXPECT_TRUE(host.runtime().openedUrls().empty());
    closeHost();
  }
}

TEST_F(AboutBox, CheckForUpdatesClosesTheDialogAtOnce) {
  aihost::Host& host = start();
  // The maker's site answers on a closed loopback port: the check fails without leaving the computer.
  host.runtime().setNetworkSettings("www.norvale.example:443:127.0.0.1:1", "");
  showAbout({clicking(kCheck)});
  EXPECT_FALSE(window(kHelpPanel).shown);
  // The user's check is on its way; its answer comes later.
  EXPECT_NE(gPrefs->pendingRequest, nullptr);
  // The check is marked as the user's own.
  EXPECT_TRUE(gPrefs->manualCheck);
}

TEST_F(AboutBox, HelpPanelIsBuiltHiddenWithTheDocumentationPage) {
  start();
  const WindowView panel = window(kHelpPanel);
  EXPECT_EQ(panel.kind, aihost::WindowKind::Panel);
  EXPECT_FALSE(panel.shown);
  EXPECT_TRUE(panel.resizableHorizontally);
  EXPECT_TRUE(panel.resizableVertically);
  // This minimum is the size the layout test's smallest cases are held at.
  EXPECT_EQ(panel.minimumWidth, 336);
  EXPECT_EQ(panel.minimumHeight, 200);
  const aihost::ImageSet icon = {20000, 20002, 20001, 0, 0, 20005, 20007, 20006, 0, 0};
  EXPECT_EQ(panel.icon, icon);
  ASSERT_EQ(panel.widgets.size(), 6u);
  EXPECT_EQ(panel.widgets[kWebView].kind, WidgetKind::WebView);
  // The panel loads the documentation page once when it is built, so it is the only entry in the
  // history.
  EXPECT_EQ(panel.widgets[kWebView].history, std::vector<std::string>{kDocumentationPage});
  const char* const texts[] = {"<", "Home", ">", "Open in browser", "Close"};
  for (int i = kBack; i <= kClose; ++i) {
    // The texts are indexed from kBack, since kWebView takes index 0.
    EXPECT_EQ(panel.widgets[i].text, texts[i - kBack]);
    EXPECT_EQ(panel.widgets[i].tooltip, "");
    EXPECT_EQ(panel.widgets[i].style, 30);
  }
}

TEST_F(AboutBox, HelpPanelLayoutFollowsItsSize) {
  start();
  openDocumentation();
  struct Case {
    double width;
    double height;
    std::vector<double> view;
    double buttonsY;
    std::vector<double> buttonsX;
  };
  // The view fills the width and leaves 36 below it; the buttons stand at height minus 30. Close
  // is 6 from the right edge, and Open in browser is centred between Forward's right edge (138)
  // and Close. At 600 that gap is 138 to 514, whose middle is 326, so the 100-wide button starts
  // at 276.
  const Case cases[] = {
      {600, 800, {0, 0, 600, 764}, 770, {6, 32, 118, 276, 514}},  // as built
      {336, 200, {0, 0, 336, 164}, 170, {6, 32, 118, 144, 250}},  // the minimum
      {100, 50, {0, 0, 336, 164}, 170, {6, 32, 118, 144, 250}},   // held at the minimum
      {800, 500, {0, 0, 800, 464}, 470, {6, 32, 118, 376, 714}},
  };
  // These are the widths of Back, Home, Forward, Open in browser and Close, in that order.
  const double widths[] = {20, 80, 20, 100, 80};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    std::string error;
    // The first case is the panel as built, at 600 by 800, so it is not resized.
    if (c.width != 600) {
      ASSERT_TRUE(host_->windows().resize(kHelpPanel, c.width, c.height, error)) << error;
    }
    const WindowView panel = window(kHelpPanel);
    EXPECT_EQ(box(panel.widgets[kWebView].frame), c.view);
    double previousRight = 0;
    for (int i = kBack; i <= kClose; ++i) {
      const aihost::Frame& frame = panel.widgets[i].frame;
      EXPECT_EQ(box(frame), (std::vector<double>{c.buttonsX[i - kBack], c.buttonsY, widths[i - kBack], 21}));
      EXPECT_LT(previousRight, frame.x);  // no overlap, left to right
      previousRight = frame.x + frame.width;
    }
    // Close's right edge ends 6 short of the panel's width.
    EXPECT_EQ(previousRight + 6, panel.frame.width);
  }
}

TEST_F(AboutBox, HomeLoadsTheDocumentationPageAndReloadsWithAlt) {
  aihost::Host& host = start();
  showAbout({clicking(kLogo)});
  ASSERT_EQ(helpWidget(kWebView).url, kHomePage);

  // These are the transcript lines the host writes when the panel's web view loads or reloads a
  // page.
  const std::string loadLine = std::string("web view in \"") + kHelpPanel + "\": load \"" + kDocumentationPage + "\"";
  const std::string reloadLine = std::string("web view in \"") + kHelpPanel + "\": reload \"" + kDocumentationPage + "\"";
  // Bit 2 is the Alt key, since 1 | 4 is not Alt. Every Home click loads the documentation page,
  // and with Alt held it reloads it as well.
  const std::pair<int32_t, std::vector<std::string>> cases[] = {
      {0, {loadLine}},
      {1 | 4, {loadLine}},  // Shift and Control are not Alt
      {2, {loadLine, reloadLine}},
      {1 | 2 | 4, {loadLine, reloadLine}},
  };
  for (const auto& [modifiers, lines] : cases) {
    SCOPED_TRACE(modifiers);
    host.runtime().setModifiers(modifiers);
    // The mark limits the compared lines to the ones written by this one click.
    const size_t mark = host.transcript().lines().size();
    click(kHelpPanel, kHome);
    EXPECT_EQ(linesSince(mark), lines);
    EXPECT_EQ(helpWidget(kWebView).url, kDocumentationPage);
    EXPECT_TRUE(host.windows().documentHasFocus());
  }
}

TEST_F(AboutBox, BackAndForwardMoveOnlyThroughHistory) {
  aihost::Host& host = start();
  openDocumentation();  // the page loaded at building, then again by the button
  // The history is taken after the button has loaded the page a second time, so it holds at least
  // two entries.
  const std::vector<std::string> built = helpWidget(kWebView).history;

  // Nothing later than the page shown: forward changes nothing.
  size_t mark = host.transcript().lines().size();
  click(kHelpPanel, kForward);
  EXPECT_TRUE(linesSince(mark).empty());
  EXPECT_EQ(helpWidget(kWebView).history, built);
  EXPECT_TRUE(host.windows().documentHasFocus());

  // Back to the first page, then nothing earlier.
  click(kHelpPanel, kBack);
  EXPECT_EQ(helpWidget(kWebView).historyIndex, 0u);
  mark = host.transcript().lines().size();
  click(kHelpPanel, kBack);
  EXPECT_TRUE(linesSince(mark).empty());
  EXPECT_EQ(helpWidget(kWebView).historyIndex, 0u);
  EXPECT_TRUE(host.windows().documentHasFocus());

  click(kHelpPanel, kForward);
  // Forward after Back returns to the last entry, which is the documentation page.
  EXPECT_EQ(helpWidget(kWebView).historyIndex, built.size() - 1);
  EXPECT_EQ(helpWidget(kWebView).url, kDocumentationPage);
}

TEST_F(AboutBox, OpenInBrowserHandsOverThePageShownAndHides) {
  aihost::Host& host = start();
  openDocumentation();
  // This page is reached inside the view, so Open in browser must hand over the page shown, not
  // the one first loaded.
  const std::string followed = std::string(kHomePage) + "/documentation/typecove-documentation/archives/";
  std::string error;
  ASSERT_TRUE(host.windows().followLink(kHelpPanel, selector(kWebView), followed, error)) << error;

  click(kHelpPanel, kOpenInBrowser);
  EXPECT_EQ(host.runtime().openedUrls(), std::vector<std::string>{followed});
  EXPECT_FALSE(window(kHelpPanel).shown);
  EXPECT_TRUE(host.windows().documentHasFocus());
}

// A link followed inside the view may lead anywhere; the system's browser gets only web addresses.
TEST_F(AboutBox, OpenInBrowserHandsOnlyWebAddressesToTheSystem) {
  aihost::Host& host = start();
  // The scheme is matched regardless of letter case, so "HTTP" and "hTTpS" pass. Every other
  // scheme, a scheme with extra letters and a bare "https:" are kept from the system.
  const struct {
    const char* link;
    bool opened;
  } links[] = {
      {"HTTP://www.norvale.example/documentation/", true},
      {"hTTpS://www.norvale.example/support/", true},
      {"ms-msdt:/id PCWDiagnostic /skip force /param \"IT_BrowseForFile=/../../$(calc)\"", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"httpsx://www.norvale.example/", false},
      {"https:", false},
  };
  // The expected list grows across the rounds, because openedUrls keeps every address handed over
  // during this host's life.
  std::vector<std::string> opened;
  for (const auto& each : links) {
    SCOPED_TRACE(each.link);
    // The panel is opened again in every round, because the button hides it each time.
    openDocumentation();
    std::string error;
    ASSERT_TRUE(host.windows().followLink(kHelpPanel, selector(kWebView), each.link, error)) << error;
    click(kHelpPanel, kOpenInBrowser);
    if (each.opened) opened.push_back(each.link);
    EXPECT_EQ(host.runtime().openedUrls(), opened);
    // The rest of the button's work is done either way.
    EXPECT_FALSE(window(kHelpPanel).shown);
    EXPECT_TRUE(host.windows().documentHasFocus());
  }
}

TEST_F(AboutBox, CloseHidesWithoutLoading) {
  aihost::Host& host = start();
  openDocumentation();
  const size_t mark = host.transcript().lines().size();
  click(kHelpPanel, kClose);
  EXPECT_FALSE(window(kHelpPanel).shown);
  // The only line Close writes is the hidden-panel line, so nothing is loaded or reloaded.
  EXPECT_EQ(linesSince(mark), std::vector<std::string>{std::string("panel hidden: \"") + kHelpPanel + "\""});
  EXPECT_TRUE(host.runtime().openedUrls().empty());
}

}  // namespace
}  // namespace typecove_test
